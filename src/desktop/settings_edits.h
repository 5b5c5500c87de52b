#pragma once

#include "desktop/settings_edit_view.h"
#include "settings/live_settings.h"

namespace ferrybox {

class SettingsStore;

// The settings window's edits against data.ini: what Save, Close, the close query at the
// program's end and a change of the file by someone else do with them. Only edits made in the
// window are asked about, so that answering Yes never writes its older values over a save
// made elsewhere.
class SettingsEdits {
public:
    // The model as it stands counts as unedited.
    SettingsEdits(LiveSettings& model, const SettingsStore& store, SettingsEditView& view);

    // True when a setting was edited since the last load or save (changed back counts as not
    // edited). A save made elsewhere is no edit of the window.
    bool hasOwnEdits() const;
    // Save; false when the file could not be written (the error was shown).
    bool save();
    // LoadSettings into the model; false when loading stopped on an error (it was shown).
    bool reload();
    // data.ini was changed by someone else: reloaded unless the window holds edits.
    void fileChangedOutside();
    // Close: the window hides, after the prompt where it holds edits the file lacks.
    void close();
    // Asks about unsaved changes before the program ends; false refuses the end.
    bool closeQuery();

private:
    // LoadSettings after No: the tabs and the tray's Send picture follow the type loaded.
    bool discard();
    // The file and the window agree again: later differences are the window's edits.
    void markUnedited();

    LiveSettings& m_model;
    const SettingsStore& m_store;
    SettingsEditView& m_view;
    // The model as last loaded or saved here.
    LiveSettings m_unedited;
    // data.ini changed elsewhere while the window held edits.
    bool m_outsideChangeWaiting = false;
};

}  // namespace ferrybox
