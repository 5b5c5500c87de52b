/*
 * Builds the FTP tab and keeps three things in step: its fields, the settings model and the marks
 * beside the fields. An edit goes from a field through its binding into the model, then to the
 * check that words the problem; a load fills the fields in showValues and settles what depends on
 * them in followValues. The chosen protocol steers the rest: it decides which controls can be
 * edited, which default port the address shows and whether the key fields are judged. The file
 * chooser and the pinning of a key write through the fields, so they take the same path as typing.
 */
#include "desktop/ftp_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/field_mark.h"
#include "desktop/page_widgets.h"
#include "transfer/ftp/ftp_address.h"
#include "transfer/ftp/ftp_protocol.h"

namespace ferrybox {
namespace {

// Gives the path picked, or an empty string when the user cancels; chooseKeyFile relies on that to
// leave the field alone.
QString defaultKeyFileChooser(QWidget* parent, const QString& caption, const QString& startPath) {
    QFileDialog::Options options = QFileDialog::ReadOnly;
#ifndef Q_OS_WIN
    // Outside Windows the dialog is Qt's own, which follows the ReadOnly option: files cannot be
    // renamed or deleted from it.
    options |= QFileDialog::DontUseNativeDialog;
#endif
    return QFileDialog::getOpenFileName(parent, caption, startPath, QString(), nullptr, options);
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// What stops every FTP pass about the address or the protocol the settings name.
QString ftpServerProblem(const LiveSettings& settings) {
    // The protocol comes first because the address is parsed with its default port. With an
    // unknown protocol there is no such port, so only the protocol's error is shown, even if the
    // address is wrong too.
    auto protocol = FtpProtocol::of(settings);
    if (!protocol) return fromUtf8(protocol.error().message);
    auto parsed = FtpAddress::parse(settings.ftpServer, protocol->defaultPort());
    return parsed ? QString() : fromUtf8(parsed.error().message);
}

// The pinned key as ssh-keygen -lf prints it: "SHA256:" and the 32 bytes in base64, with or
// without its one padding character.
bool isFingerprint(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^SHA256:[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=?$"));
    return form.match(text).hasMatch();
}

// An empty field is a problem here, unlike an empty key file, because without a pinned key nothing
// is sent. Only the form of the text is judged, not whether the server has that key.
QString hostKeyProblem(const QString& text) {
    if (text.isEmpty()) {
        return QStringLiteral(
            "Ключ сервера не закреплён: файлы не будут отправляться. Нажмите "
            "«Проверить», чтобы увидеть ключ и закрепить его.");
    }
    if (isFingerprint(text)) return {};
    return QStringLiteral(
        "Это не отпечаток ключа: нужен вид SHA256:…, как его печатает "
        "ssh-keygen -lf.");
}

// The key file is optional, so an empty field passes. A folder of that name is marked like a
// missing file.
QString keyFileProblem(const QString& text) {
    if (text.isEmpty() || QFileInfo(text).isFile()) return {};
    return QStringLiteral("Такого файла нет: вход по ключу не получится.");
}

}  // namespace

// The order matters: connectModel and addToolTips use the widgets that build creates.
FtpPage::FtpPage(LiveSettings& model)
    : SettingsPage(model, "TabFTP"), m_keyFileChooser(defaultKeyFileChooser) {
    build();
    connectModel();
    addToolTips();
}

void FtpPage::build() {
    m_ftpServer = namedLineEdit("EditFTP");
    m_ftpLogin = namedLineEdit("EditFTPLogin");
    m_ftpPass = namedLineEdit("EditFTPPass");
    m_ftpPass->setEchoMode(QLineEdit::Password);
    m_ftpPassive =
        named(new QCheckBox(QStringLiteral("Пассивный режим обмена")), "CheckBoxPassMode");
    m_ftpProtocol = named(new QComboBox, "ComboBoxFtpProtocol");
    // In the order of FtpProtocol::Kind.
    m_ftpProtocol->addItems({QStringLiteral("FTP"), QStringLiteral("FTP с шифрованием (FTPS)"),
                             QStringLiteral("SFTP (SSH)")});
    m_ftpRemoteDir = namedLineEdit("EditRemoutDir");
    m_ftpTempUpload = named(new QCheckBox(QStringLiteral("Загружать под временным именем")),
                            "CheckBoxTempUpload");
    m_ftpMark = new FieldMark("MarkFTP");
    m_ftpHostKeyLabel = namedLabel("LabelFtpHostKey", "Ключ сервера SFTP (SHA256:…):");
    m_ftpHostKey = namedLineEdit("EditFtpHostKey");
    m_ftpHostKeyMark = new FieldMark("MarkFtpHostKey");
    m_ftpKeyFileLabel = namedLabel("LabelFtpKeyFile", "Файл ключа SFTP (необязательно):");
    m_ftpKeyFile = namedLineEdit("EditFtpKeyFile");
    m_ftpKeyFileMark = new FieldMark("MarkFtpKeyFile");
    m_chooseKeyFile = named(new QToolButton, "ButtonFtpKeyFile");
    m_chooseKeyFile->setText(QStringLiteral("..."));
    connect(m_chooseKeyFile, &QToolButton::clicked, this, [this] { chooseKeyFile(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    addLabelled(column, namedLabel("Label13", "Адрес сервера (ip или домен:порт):"), m_ftpServer);
    column->addWidget(m_ftpMark);
    auto* protocolRow = new QHBoxLayout;
    protocolRow->addWidget(namedLabel("LabelFtpProtocol", "Протокол:"));
    protocolRow->addWidget(m_ftpProtocol, 1);
    column->addLayout(protocolRow);
    addLabelled(column, namedLabel("Label14", "Логин:"), m_ftpLogin);
    addLabelled(column, namedLabel("Label15", "Пароль:"), m_ftpPass);
    column->addWidget(m_ftpPassive);
    addLabelled(column, namedLabel("Label16", "Удаленный каталог:"), m_ftpRemoteDir);
    column->addWidget(m_ftpTempUpload);
    addLabelled(column, m_ftpHostKeyLabel, m_ftpHostKey);
    column->addWidget(m_ftpHostKeyMark);
    // The label is added by itself because the row below it holds two widgets, the field and its
    // button.
    column->addWidget(m_ftpKeyFileLabel);
    auto* keyFileRow = new QHBoxLayout;
    keyFileRow->setSpacing(2);
    keyFileRow->addWidget(m_ftpKeyFile);
    keyFileRow->addWidget(m_chooseKeyFile);
    column->addLayout(keyFileRow);
    column->addWidget(m_ftpKeyFileMark);
    // The stretch takes the spare height, which keeps the fields at the top and the test row at
    // the bottom.
    column->addStretch();
    column->addLayout(m_testRow.makeLayout());
}

void FtpPage::connectModel() {
    bindText(m_ftpServer, &LiveSettings::ftpServer);
    bindText(m_ftpLogin, &LiveSettings::ftpLogin);
    bindText(m_ftpPass, &LiveSettings::ftpPassBox);
    bindText(m_ftpRemoteDir, &LiveSettings::ftpRemoteDir);
    bindCheck(m_ftpPassive, &LiveSettings::ftpPassive);
    bindText(m_ftpHostKey, &LiveSettings::ftpHostKey);
    bindText(m_ftpKeyFile, &LiveSettings::ftpKeyFile);
    // The model gets the new protocol before followFtpProtocol runs, since the address check reads
    // it from there. The controls follow during a load as well; only the write to the model is
    // held back then.
    connect(m_ftpProtocol, &QComboBox::currentIndexChanged, this, [this](int index) {
        // No item stands for a protocol text this program does not know; the model keeps it.
        if (!refreshing() && index >= 0) {
            FtpProtocol::choose(m_model, static_cast<FtpProtocol::Kind>(index));
        }
        followFtpProtocol();
    });
    bindCheck(m_ftpTempUpload, &LiveSettings::ftpTempUpload);
    // This connection comes after the field's bindText because Qt calls slots in the order they
    // were connected, and the check reads the address from the model. Connected earlier, it would
    // judge the text before the last keystroke.
    connect(m_ftpServer, &QLineEdit::textChanged, this, [this] { checkServerAddress(); });
    connect(m_ftpHostKey, &QLineEdit::textChanged, this, [this] { checkSftpKeys(); });
    connect(m_ftpKeyFile, &QLineEdit::textChanged, this, [this] { checkSftpKeys(); });
}

void FtpPage::addToolTips() {
    const std::pair<QWidget*, QString> tips[] = {
        {m_ftpProtocol, QStringLiteral("FTP — без шифрования. FTPS — FTP через TLS. SFTP — "
                                       "передача файлов через SSH, порт 22.")},
        {m_ftpPassive,
         QStringLiteral("Соединение для передачи файла открывает эта программа, а не сервер. "
                        "Нужен почти всегда, если компьютер выходит в сеть через роутер.")},
        {m_ftpHostKey,
         QStringLiteral("Отпечаток ключа SFTP-сервера, как его печатает ssh-keygen -lf. Файлы "
                        "и пароль уходят только серверу с этим ключом. «Проверить» покажет ключ "
                        "сервера и предложит его закрепить.")},
        {m_ftpKeyFile,
         QStringLiteral("Закрытый ключ OpenSSH для входа на SFTP-сервер (необязательно). Если "
                        "ключ защищён паролем, впишите его в поле «Пароль».")},
        {m_ftpTempUpload,
         QStringLiteral("Файл загружается под временным именем и получает своё имя, только когда "
                        "загружен целиком: недокачанный файл никто не заберёт.")},
    };
    for (const auto& [control, tip] : tips) control->setToolTip(tip);
}

QList<QWidget*> FtpPage::keyboardOrder() const {
    return {m_ftpServer,  m_ftpProtocol,   m_ftpLogin,       m_ftpPass,
            m_ftpPassive, m_ftpRemoteDir,  m_ftpTempUpload,  m_ftpHostKey,
            m_ftpKeyFile, m_chooseKeyFile, m_testRow.test(), m_testRow.cancel()};
}

void FtpPage::showValues() {
    showText(m_ftpServer, m_model.ftpServer);
    showText(m_ftpLogin, m_model.ftpLogin);
    showText(m_ftpRemoteDir, m_model.ftpRemoteDir);
    m_ftpPassive->setChecked(m_model.ftpPassive);
    m_ftpTempUpload->setChecked(m_model.ftpTempUpload);
    auto protocol = FtpProtocol::of(m_model);
    // The kind's number is the item's row. An unknown protocol gives -1, which shows no item, and
    // the slot in connectModel writes nothing for it.
    m_ftpProtocol->setCurrentIndex(protocol ? static_cast<int>(protocol->kind()) : -1);
    showText(m_ftpHostKey, m_model.ftpHostKey);
    showText(m_ftpKeyFile, m_model.ftpKeyFile);
    showText(m_ftpPass, m_model.ftpPassBox);
}

// The combo box signals only a change of index. A load that leaves the protocol as it was needs
// this call to bring the controls and marks up to date.
void FtpPage::followValues() { followFtpProtocol(); }

void FtpPage::checkServerAddress() { m_ftpMark->setProblem(ftpServerProblem(m_model)); }

// Both marks are set on each call, so a switch away from SFTP clears problems shown earlier. The
// texts come from the fields, not from the model.
void FtpPage::checkSftpKeys() {
    // The keys count only for SFTP; another protocol leaves them unmarked and unused.
    bool sftp = sftpChosen();
    m_ftpHostKeyMark->setProblem(sftp ? hostKeyProblem(m_ftpHostKey->text()) : QString());
    m_ftpKeyFileMark->setProblem(sftp ? keyFileProblem(m_ftpKeyFile->text()) : QString());
}

// With no item shown the index is -1, so an unknown protocol counts as not SFTP: passive mode
// stays editable and the hints name port 21.
bool FtpPage::sftpChosen() const {
    return m_ftpProtocol->currentIndex() == static_cast<int>(FtpProtocol::Kind::Sftp);
}

void FtpPage::followFtpProtocol() {
    bool sftp = sftpChosen();
    // Passive mode is FTP's data connection; SFTP has none.
    m_ftpPassive->setEnabled(!sftp);
    // The controls are disabled, not emptied, so the key and the file name are still there when
    // the user returns to SFTP.
    const QList<QWidget*> sftpControls = {m_ftpHostKey, m_ftpKeyFile, m_chooseKeyFile,
                                          m_ftpHostKeyLabel, m_ftpKeyFileLabel};
    for (QWidget* control : sftpControls) {
        control->setEnabled(sftp);
    }
    // This number goes only into the hint texts; ftpServerProblem asks the protocol for its own
    // default. FTP and FTPS share 21 here.
    int port = sftp ? 22 : 21;
    m_ftpServer->setPlaceholderText(
        QStringLiteral("сервер или сервер:порт (без порта — %1)").arg(port));
    m_ftpServer->setToolTip(
        QStringLiteral("Например: %1.example.ru или 192.168.1.10:%2. Без порта — порт %3.")
            .arg(sftp ? QStringLiteral("sftp") : QStringLiteral("ftp"))
            .arg(sftp ? 2222 : 2121)
            .arg(port));
    checkServerAddress();
    checkSftpKeys();
}

// A replacement must return an empty string for a cancelled choice, as the default one does.
void FtpPage::setKeyFileChooser(PathChooser chooser) { m_keyFileChooser = std::move(chooser); }

void FtpPage::chooseKeyFile() {
    // The chooser opens where the named file lies; a name that is no file starts it nowhere.
    QString current = m_ftpKeyFile->text();
    QString start = QFileInfo(current).isFile() ? current : QString();
    QString chosen = m_keyFileChooser(window(), QStringLiteral("Выберите файл ключа."), start);
    // Setting the text fires textChanged, so the model and the mark follow as if the path were
    // typed. On Windows the separators become backslashes.
    if (!chosen.isEmpty()) m_ftpKeyFile->setText(QDir::toNativeSeparators(chosen));
}

// Goes through the field so that its binding stores the key and checkSftpKeys judges it at once.
void FtpPage::pinHostKey(const QString& fingerprint) { m_ftpHostKey->setText(fingerprint); }

}  // namespace ferrybox
