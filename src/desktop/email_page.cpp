/*
 * Builds the e-mail tab and ties its fields to the live settings. showValues() carries the
 * settings into the fields, and followValues() then derives from the fields what hangs on them:
 * whether the login can be edited, and the mark under the server address. Edits by the user reach
 * the same helpers through the signals connected in build() and connectModel().
 */
#include "desktop/email_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/field_mark.h"
#include "desktop/page_widgets.h"
#include "transfer/email/smtp_server_address.h"

namespace ferrybox {
namespace {

// Returns an empty string for an address that parses, which FieldMark::setProblem() takes as no
// problem; otherwise the parser's own message.
QString smtpAddressProblem(const QString& text) {
    auto parsed = SmtpServerAddress::parse(text.toStdString());
    return parsed ? QString() : QString::fromStdString(parsed.error().message);
}

}  // namespace

EmailPage::EmailPage(LiveSettings& model) : SettingsPage(model, "TabEmail") {
    // Must run first: connectModel() and the tool tip use widget pointers that are null until
    // build() has set them.
    build();
    connectModel();
    m_smtpSsl->setToolTip(
        QStringLiteral("Шифровать соединение с почтовым сервером (STARTTLS; на порту 465 — "
                       "шифрование с первого байта)."));
}

void EmailPage::build() {
    m_emailTo = namedLineEdit("EditEmailTo");
    m_emailFrom = namedLineEdit("EditEmailFrom");
    m_smtp = namedLineEdit("EditSmtp");
    m_smtpAuth =
        named(new QCheckBox(QStringLiteral("Сервер требует авторизации")), "CheckBoxSmtpAu");
    m_smtpSsl = named(new QCheckBox(QStringLiteral("SSL/TLS")), "CheckBoxSSL");
    m_emailLogin = namedLineEdit("EditEmailLogin");
    m_emailPass = namedLineEdit("EditEmailPass");
    m_emailPass->setEchoMode(QLineEdit::Password);
    // Matches the check box, which starts unchecked.
    m_emailLogin->setEnabled(false);
    m_emailPass->setEnabled(false);
    m_smtpMark = new FieldMark("MarkSmtp");
    connect(m_emailFrom, &QLineEdit::textChanged, this, [this] { copySenderToLogin(); });
    // clicked is not emitted by setChecked(), so filling the page does not come through here;
    // followValues() makes the call for that case.
    connect(m_smtpAuth, &QCheckBox::clicked, this, [this] { enableLoginFields(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    addLabelled(column, namedLabel("Label12", "Адрес получателя:"), m_emailTo);
    addLabelled(column, namedLabel("Label11", "Адрес отправителя:"), m_emailFrom);
    addLabelled(column, namedLabel("Label10", "SMTP сервер:"), m_smtp);
    column->addWidget(m_smtpMark);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_smtpAuth);
    checks->addWidget(m_smtpSsl);
    checks->addStretch();
    column->addLayout(checks);
    addLabelled(column, namedLabel("Label9", "Логин SMTP сервера:"), m_emailLogin);
    addLabelled(column, namedLabel("Label8", "Пароль SMTP сервера:"), m_emailPass);
    column->addStretch();
    column->addLayout(m_testRow.makeLayout());
}

void EmailPage::connectModel() {
    bindText(m_emailTo, &LiveSettings::emailTo);
    bindText(m_emailFrom, &LiveSettings::emailFrom);
    bindText(m_smtp, &LiveSettings::smtpServer);
    bindText(m_emailLogin, &LiveSettings::smtpLogin);
    bindText(m_emailPass, &LiveSettings::smtpPassBox);
    bindCheck(m_smtpAuth, &LiveSettings::smtpAuth);
    bindCheck(m_smtpSsl, &LiveSettings::smtpSsl);
    // The check reads the field and not the model, so it does not depend on running after the
    // binding made above.
    connect(m_smtp, &QLineEdit::textChanged, this, [this] { checkSmtpAddress(); });
}

QList<QWidget*> EmailPage::keyboardOrder() const {
    return {m_emailTo,    m_emailFrom, m_smtp,           m_smtpAuth,        m_smtpSsl,
            m_emailLogin, m_emailPass, m_testRow.test(), m_testRow.cancel()};
}

void EmailPage::showValues() {
    showText(m_emailTo, m_model.emailTo);
    showText(m_emailFrom, m_model.emailFrom);
    showText(m_smtp, m_model.smtpServer);
    showText(m_emailLogin, m_model.smtpLogin);
    m_smtpAuth->setChecked(m_model.smtpAuth);
    m_smtpSsl->setChecked(m_model.smtpSsl);
    showText(m_emailPass, m_model.smtpPassBox);
}

void EmailPage::followValues() {
    enableLoginFields();
    checkSmtpAddress();
}

void EmailPage::copySenderToLogin() {
    // Without this return, a sender set during a refresh would replace a login that differs from
    // it, such as a bare user name.
    if (refreshing()) return;
    // A login typed by hand lasts only until the sender is next edited.
    m_emailLogin->setText(m_emailFrom->text());
}

// Disabling the fields leaves their text in place, so ticking the box again brings back the same
// login and password.
void EmailPage::enableLoginFields() {
    bool authenticate = m_smtpAuth->isChecked();
    m_emailLogin->setEnabled(authenticate);
    m_emailPass->setEnabled(authenticate);
}

void EmailPage::checkSmtpAddress() { m_smtpMark->setProblem(smtpAddressProblem(m_smtp->text())); }

}  // namespace ferrybox
