#pragma once

#include "settings/settings_error.h"

namespace ferrybox {

// What the rules of Save, Close and an outside change of data.ini ask of the window that shows
// the settings: they decide, the window shows. Tests put a recorder in the window's place.
class SettingsEditView {
public:
    // The user's answer to the close prompt about unsaved changes.
    enum class Answer { Save, Discard, Keep };

    virtual ~SettingsEditView() = default;

    virtual Answer askSaveChanges() = 0;
    virtual void showError(const SettingsError& error) = 0;
    // The model was loaded or saved under the controls: they show it again.
    virtual void showModel() = 0;
    // Saved or reloaded: the timers follow the model now.
    virtual void settingsApplied() = 0;
    // Saved: the shortcuts follow their boxes, and the window says that it saved.
    virtual void settingsSaved() = 0;
    // The delivery type may have changed under the window: the tabs and the tray's Send picture
    // follow it.
    virtual void followDeliveryType() = 0;
    virtual void hideWindow() = 0;
};

}  // namespace ferrybox
