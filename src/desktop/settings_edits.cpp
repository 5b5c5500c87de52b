#include "desktop/settings_edits.h"

#include "settings/settings_store.h"

namespace ferrybox {

SettingsEdits::SettingsEdits(LiveSettings& model, const SettingsStore& store,
                             SettingsEditView& view)
    : m_model(model), m_store(store), m_view(view), m_unedited(model) {}

bool SettingsEdits::hasOwnEdits() const {
    // The shortcut boxes are no part of the file; ticking them alone asks nothing.
    LiveSettings now = m_model;
    now.startWithSystem = m_unedited.startWithSystem;
    now.desktopShortcut = m_unedited.desktopShortcut;
    return now != m_unedited;
}

void SettingsEdits::markUnedited() {
    m_unedited = m_model;
    m_outsideChangeWaiting = false;
}

void SettingsEdits::fileChangedOutside() {
    if (hasOwnEdits()) {
        // The edits stay; the close prompt asks about them as usual.
        m_outsideChangeWaiting = true;
        return;
    }
    if (!reload()) return;
    // The type may have changed elsewhere: the tabs and the tray's Send picture follow it.
    m_view.followDeliveryType();
}

bool SettingsEdits::save() {
    auto saved = m_store.Save(m_model);
    m_view.showModel();
    if (!saved) {
        m_view.showError(saved.error());
        return false;
    }
    markUnedited();
    m_view.settingsApplied();
    m_view.settingsSaved();
    return true;
}

bool SettingsEdits::reload() {
    auto loaded = m_store.LoadSettings(m_model);
    m_view.showModel();
    // What could be read is the file's; nothing in the model is an edit of the window now.
    markUnedited();
    if (!loaded) {
        m_view.showError(loaded.error());
        return false;
    }
    m_view.settingsApplied();
    return true;
}

bool SettingsEdits::discard() {
    if (!reload()) return false;
    m_view.followDeliveryType();
    return true;
}

void SettingsEdits::close() {
    if (!hasOwnEdits()) {
        // A save made elsewhere while the window had edits, undone since, comes in now.
        if (m_outsideChangeWaiting && !reload()) return;
        m_view.hideWindow();
        return;
    }
    if (!m_store.SettingsChanged(m_model)) {
        m_view.hideWindow();
        return;
    }
    switch (m_view.askSaveChanges()) {
        case SettingsEditView::Answer::Save:
            if (save()) m_view.hideWindow();
            break;
        case SettingsEditView::Answer::Discard:
            if (discard()) m_view.hideWindow();
            break;
        case SettingsEditView::Answer::Keep:
            break;
    }
}

bool SettingsEdits::closeQuery() {
    if (!hasOwnEdits() || !m_store.SettingsChanged(m_model)) return true;
    switch (m_view.askSaveChanges()) {
        case SettingsEditView::Answer::Save:
            return save();
        case SettingsEditView::Answer::Discard:
            return discard();
        case SettingsEditView::Answer::Keep:
            break;
    }
    return false;
}

}  // namespace ferrybox
