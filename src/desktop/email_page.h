#pragma once

#include "desktop/connection_test_row.h"
#include "desktop/settings_page.h"

class QCheckBox;
class QLineEdit;

namespace ferrybox {

class FieldMark;

// The e-mail tab: the addresses, the SMTP server and its login, and the connection test.
class EmailPage : public SettingsPage {
    Q_OBJECT
public:
    explicit EmailPage(LiveSettings& model);

    QList<QWidget*> keyboardOrder() const override;
    // The sender is copied into the login at every change, whether the login can be edited or
    // not.
    void copySenderToLogin();
    // The login and the password can be edited exactly when the server asks for a login.
    void enableLoginFields();
    ConnectionTestRow& testRow() { return m_testRow; }

protected:
    void showValues() override;
    void followValues() override;

private:
    void build();
    void connectModel();
    void checkSmtpAddress();

    QLineEdit* m_emailTo = nullptr;
    QLineEdit* m_emailFrom = nullptr;
    QLineEdit* m_smtp = nullptr;
    FieldMark* m_smtpMark = nullptr;
    QCheckBox* m_smtpAuth = nullptr;
    QCheckBox* m_smtpSsl = nullptr;
    QLineEdit* m_emailLogin = nullptr;
    QLineEdit* m_emailPass = nullptr;
    ConnectionTestRow m_testRow{"BitBtn2", "ButtonCancelEmailTest", "LabelEmailTestWait"};
};

}  // namespace ferrybox
