#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "app/shortcut_paths.h"
#include "desktop/settings_edit_view.h"
#include "desktop/settings_edits.h"
#include "settings/live_settings.h"

class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QToolButton;

namespace ferrybox {

class FieldMark;
class SettingsStore;
class UpDown;

// The folder or file chooser: caption, path to start at (empty: no selection); the empty text
// when the user cancels.
using PathChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& startPath)>;

// The test buttons, for showing which connection test runs.
enum class TestButton { None, Email, Ftp };

// The settings window. Its controls are the live settings: every edit goes into the model at
// once (the next send cycle takes it, saved or not), and the model's values are shown here.
// What Save, Close and an outside change do with the edits is SettingsEdits' to decide.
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

    // Handlers of the controls, named after the controls.
    void SpeedButton1Click();
    void EditEmailFromChange();
    void CheckBoxSmtpAuthClick();
    void ComboBoxTipUploadChange();
    // The "..." beside the key file: a file chooser that starts at the file named.
    void chooseKeyFile();
    // Save; false when the file could not be written (the error box was shown).
    bool saveSettings();
    void closeWindow();
    // Asks about unsaved changes before the program ends; false refuses the end.
    bool FormCloseQuery();
    // LoadSettings into the model and the controls; false when loading stopped on an error.
    bool reloadSettings();
    void UpdateShortcuts();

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralTab();
    QWidget* buildEmailTab();
    QWidget* buildFtpTab();
    QHBoxLayout* testRow(QPushButton* test, QPushButton* cancel, QLabel* wait);
    void connectModel();
    void addToolTips();
    // The marks beside the fields follow the values as they stand (and the folder as it is on
    // disk): a setting that stops every pass is seen before Save, never after.
    void checkExportFolder();
    void checkServerAddresses();
    void checkSftpKeys();
    // Only the chosen protocol's controls can be edited, and the address shows its default port.
    void followFtpProtocol();
    bool sftpChosen() const;
    void makeExportFolder();
    // The check interval counts only for a program that starts with the system.
    void followStartWithSystem();
    void showSaved();
    void bindText(QLineEdit* edit, std::string LiveSettings::*field);
    void bindCheck(QCheckBox* box, bool LiveSettings::*field);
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
    PathChooser m_chooser;
    PathChooser m_keyFileChooser;
    bool m_refreshing = false;
    bool m_keepReachable = false;
    SettingsEdits m_edits;

    QTabWidget* m_pages = nullptr;
    QWidget* m_tabGeneral = nullptr;
    QWidget* m_tabEmail = nullptr;
    QWidget* m_tabFtp = nullptr;
    QCheckBox* m_checkStart = nullptr;
    QCheckBox* m_checkDesktop = nullptr;
    QLineEdit* m_localDir = nullptr;
    QToolButton* m_chooseDir = nullptr;
    QComboBox* m_deliveryType = nullptr;
    QLineEdit* m_intervalCheck = nullptr;
    UpDown* m_upDownCheck = nullptr;
    QLineEdit* m_alertAfter = nullptr;
    UpDown* m_upDownAlert = nullptr;
    QTimeEdit* m_timeMess = nullptr;
    QLineEdit* m_intervalMess = nullptr;
    UpDown* m_upDownMess = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QLineEdit* m_emailTo = nullptr;
    QLineEdit* m_emailFrom = nullptr;
    QLineEdit* m_smtp = nullptr;
    QCheckBox* m_smtpAuth = nullptr;
    QCheckBox* m_smtpSsl = nullptr;
    QLineEdit* m_emailLogin = nullptr;
    QLineEdit* m_emailPass = nullptr;
    QPushButton* m_emailTest = nullptr;
    QLineEdit* m_ftpServer = nullptr;
    QLineEdit* m_ftpLogin = nullptr;
    QLineEdit* m_ftpPass = nullptr;
    QCheckBox* m_ftpPassive = nullptr;
    QComboBox* m_ftpProtocol = nullptr;
    QLineEdit* m_ftpRemoteDir = nullptr;
    QCheckBox* m_ftpTempUpload = nullptr;
    QLineEdit* m_ftpHostKey = nullptr;
    QLineEdit* m_ftpKeyFile = nullptr;
    QToolButton* m_chooseKeyFile = nullptr;
    QPushButton* m_ftpTest = nullptr;
    QLabel* m_notice = nullptr;
    FieldMark* m_localDirMark = nullptr;
    FieldMark* m_smtpMark = nullptr;
    FieldMark* m_ftpMark = nullptr;
    FieldMark* m_ftpHostKeyMark = nullptr;
    FieldMark* m_ftpKeyFileMark = nullptr;
    QLabel* m_intervalNote = nullptr;
    QLabel* m_saved = nullptr;
    QTimer* m_savedTimer = nullptr;
    QPushButton* m_emailCancel = nullptr;
    QPushButton* m_ftpCancel = nullptr;
    QLabel* m_emailWait = nullptr;
    QLabel* m_ftpWait = nullptr;
};

}  // namespace ferrybox
