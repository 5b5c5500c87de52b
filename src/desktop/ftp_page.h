#pragma once

#include "desktop/connection_test_row.h"
#include "desktop/path_chooser.h"
#include "desktop/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ferrybox {

class FieldMark;

// The FTP tab: the server and its protocol, the login, the remote folder, SFTP's keys, and the
// connection test.
class FtpPage : public SettingsPage {
    Q_OBJECT
public:
    explicit FtpPage(LiveSettings& model);

    QList<QWidget*> keyboardOrder() const override;
    void setKeyFileChooser(PathChooser chooser);
    // The "..." beside the key file: a file chooser that starts at the file named.
    void chooseKeyFile();
    // The server key the user chose to trust goes into its field, saved with the rest.
    void pinHostKey(const QString& fingerprint);
    ConnectionTestRow& testRow() { return m_testRow; }

protected:
    void showValues() override;
    void followValues() override;

private:
    void build();
    void connectModel();
    void addToolTips();
    // The marks beside the fields follow the values as they stand: a setting that stops every
    // pass is seen before Save, never after.
    void checkServerAddress();
    void checkSftpKeys();
    // Only the chosen protocol's controls can be edited, and the address shows its default port.
    void followFtpProtocol();
    bool sftpChosen() const;

    PathChooser m_keyFileChooser;
    QLineEdit* m_ftpServer = nullptr;
    FieldMark* m_ftpMark = nullptr;
    QComboBox* m_ftpProtocol = nullptr;
    QLineEdit* m_ftpLogin = nullptr;
    QLineEdit* m_ftpPass = nullptr;
    QCheckBox* m_ftpPassive = nullptr;
    QLineEdit* m_ftpRemoteDir = nullptr;
    QCheckBox* m_ftpTempUpload = nullptr;
    QLabel* m_ftpHostKeyLabel = nullptr;
    QLineEdit* m_ftpHostKey = nullptr;
    FieldMark* m_ftpHostKeyMark = nullptr;
    QLabel* m_ftpKeyFileLabel = nullptr;
    QLineEdit* m_ftpKeyFile = nullptr;
    QToolButton* m_chooseKeyFile = nullptr;
    FieldMark* m_ftpKeyFileMark = nullptr;
    ConnectionTestRow m_testRow{"BitBtn4", "ButtonCancelFtpTest", "LabelFtpTestWait"};
};

}  // namespace ferrybox
