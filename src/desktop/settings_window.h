#pragma once

#include <QString>
#include <QWidget>

#include "app/shortcut_paths.h"
#include "desktop/path_chooser.h"
#include "desktop/settings_edit_view.h"
#include "desktop/settings_edits.h"
#include "settings/live_settings.h"

class QLabel;
class QTabWidget;
class QTimer;

namespace ferrybox {

class EmailPage;
class FtpPage;
class GeneralPage;
class SettingsStore;

// The test buttons, for showing which connection test runs.
enum class TestButton { None, Email, Ftp };

// The settings window: the general, e-mail and FTP pages, whose controls are the live settings,
// with Save and Close under them. What Save, Close and an outside change do with the edits is
// SettingsEdits' to decide.
class SettingsWindow : public QWidget, private SettingsEditView {
    Q_OBJECT
public:
    SettingsWindow(LiveSettings& model, SettingsStore& store, ShortcutPaths shortcuts,
                   QWidget* parent = nullptr);

    // Shows the model's values in the controls (after a load or a save).
    void refreshFromModel();
    void setFolderChooser(PathChooser chooser);
    void setKeyFileChooser(PathChooser chooser);
    void setTestButtonsEnabled(bool enabled);
    // The running test's button reads "Проверка…", with Cancel and how long it may wait beside
    // it; None gives both their caption back.
    void showRunningTest(TestButton running);
    // True when a setting was edited here since the last load or save (changed back counts as
    // not edited). A save made elsewhere is no edit of this window.
    bool hasOwnEdits() const;
    // data.ini was changed by someone else: reloaded unless this window holds edits.
    void fileChangedOutside();
    // One line at the bottom of the window that explains why it is shown (no tray, say).
    void showNotice(const QString& text);
    // Without a tray icon a hidden window could not be reached again: Close minimises instead.
    void keepReachable(bool reachable);
    void showFirstTab();
    // The FTP test's key question answered Yes: the server's key goes into the window's field,
    // saved with the rest.
    void pinFtpHostKey(const QString& fingerprint);

    // The line under the buttons that confirms a save, while it shows; empty when hidden.
    QString savedText() const;

    // The folder chooser behind the export folder's button.
    void chooseExportFolder();
    // Only the tabs of the channels the delivery type uses, and the tray's Send picture for it.
    void showTabsForDeliveryType();
    // Save; false when the file could not be written (the error box was shown).
    bool saveSettings();
    void closeWindow();
    // Asks about unsaved changes before the program ends; false refuses the end.
    bool mayClose();
    // LoadSettings into the model and the controls; false when loading stopped on an error.
    bool reloadSettings();
    // Creates or removes the start-up and desktop shortcuts as the model asks.
    void applyShortcuts();

signals:
    // The delivery type changed the picture of the tray's Send item.
    void sendImageChanged(int imageIndex);
    // Saved or reloaded: the timers follow the model now.
    void timersNeedArming();
    void closeRequested();
    void emailTestRequested();
    void ftpTestRequested();
    void testCancelRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addPages();
    void connectPages();
    void showSaved();
    void fixSize();
    void setKeyboardOrder();

    Answer askSaveChanges() override;
    void showError(const SettingsError& error) override;
    void showModel() override;
    void settingsApplied() override;
    void settingsSaved() override;
    void followDeliveryType() override;
    void hideWindow() override;

    LiveSettings& m_model;
    ShortcutPaths m_shortcuts;
    bool m_keepReachable = false;
    SettingsEdits m_edits;

    QTabWidget* m_pages = nullptr;
    GeneralPage* m_general = nullptr;
    EmailPage* m_email = nullptr;
    FtpPage* m_ftp = nullptr;
    QLabel* m_notice = nullptr;
    QLabel* m_saved = nullptr;
    QTimer* m_savedTimer = nullptr;
};

}  // namespace ferrybox
