#include "desktop/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/app_icons.h"
#include "desktop/field_mark.h"
#include "desktop/message_box.h"
#include "desktop/mnemonic_keys.h"
#include "desktop/qt_translation.h"
#include "desktop/up_down.h"
#include "platform/shortcut_file.h"
#include "settings/settings_store.h"
#include "transfer/email/smtp_server_address.h"
#include "transfer/ftp/ftp_address.h"
#include "transfer/ftp/ftp_protocol.h"

namespace ferrybox {
namespace {

constexpr int kDesignWidth = 259;
constexpr int kDesignHeight = 308;
constexpr int kSavedShownMs = 5000;

const QString kTestCaption = QStringLiteral("&Проверить");
// The longest a silent server can hold a test: the mail test's limit, above the FTP test's.
const QString kTestWait = QStringLiteral("Ответа сервера можно ждать до 2 минут.");

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string toUtf8(const QString& text) { return text.toStdString(); }

QString defaultChooser(QWidget* parent, const QString& caption, const QString& startFolder) {
    // ReadOnly takes away the button that makes a new folder. Windows users get the system's own
    // chooser, with their shortcuts and network places.
    QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly;
#ifndef Q_OS_WIN
    options |= QFileDialog::DontUseNativeDialog;
#endif
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, options);
}

QString defaultKeyFileChooser(QWidget* parent, const QString& caption, const QString& startPath) {
    QFileDialog::Options options = QFileDialog::ReadOnly;
#ifndef Q_OS_WIN
    options |= QFileDialog::DontUseNativeDialog;
#endif
    return QFileDialog::getOpenFileName(parent, caption, startPath, QString(), nullptr, options);
}

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(const char* name, const char* text) {
    return named(new QLabel(QString::fromUtf8(text)), name);
}

QLineEdit* lineEdit(const char* name) { return named(new QLineEdit, name); }

// A label over its text box, as the e-mail and FTP tabs show them.
void addLabelled(QVBoxLayout* column, QLabel* caption, QLineEdit* edit) {
    column->addWidget(caption);
    column->addWidget(edit);
}

QPushButton* testButton(const char* name) {
    auto* button = named(new QPushButton(kTestCaption), name);
    button->setIcon(AppIcons::image(AppIcons::Settings));
    return button;
}

QPushButton* cancelButton(const char* name) {
    auto* button = named(new QPushButton(QStringLiteral("Отмена")), name);
    button->hide();
    return button;
}

QLabel* waitNote(const char* name) {
    auto* note = named(new QLabel(kTestWait), name);
    note->setWordWrap(true);
    note->hide();
    return note;
}

// What stops every pass about the export folder, in words; empty when it is a folder.
QString exportFolderProblem(const QString& folder, bool& canMake) {
    canMake = false;
    if (folder.trimmed().isEmpty())
        return QStringLiteral("Каталог не указан: файлы не будут отправляться.");
    QFileInfo info(folder);
    if (info.isDir()) return {};
    if (info.exists())
        return QStringLiteral("Это файл, а не каталог: файлы не будут отправляться.");
    canMake = true;
    return QStringLiteral("Такого каталога нет: файлы не будут отправляться.");
}

QString smtpAddressProblem(const QString& text) {
    auto parsed = SmtpServerAddress::parse(toUtf8(text));
    return parsed ? QString() : fromUtf8(parsed.error().message);
}

// What stops every FTP pass about the address or the protocol the settings name.
QString ftpServerProblem(const LiveSettings& settings) {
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

QString keyFileProblem(const QString& text) {
    if (text.isEmpty() || QFileInfo(text).isFile()) return {};
    return QStringLiteral("Такого файла нет: вход по ключу не получится.");
}

QTime toQTime(const TimeOfDay& time) { return QTime(time.hour, time.minute, time.second); }

TimeOfDay fromQTime(const QTime& time) {
    return TimeOfDay{time.hour(), time.minute(), time.second()};
}

}  // namespace

SettingsWindow::SettingsWindow(LiveSettings& model, SettingsStore& store, ShortcutPaths shortcuts,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_model(model),
      m_store(store),
      m_shortcuts(std::move(shortcuts)),
      m_chooser(defaultChooser),
      m_keyFileChooser(defaultKeyFileChooser) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowIcon(AppIcons::programIcon());
    setLocale(ProgramLocale());
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        setFont(QFont(QStringLiteral("Tahoma"), 8));
    }

    m_pages = named(new QTabWidget, "PageControl1");
    // All three tabs stay in sight: the window grows to them where the fonts are wider.
    m_pages->setUsesScrollButtons(false);
    m_tabGeneral = buildGeneralTab();
    m_tabEmail = buildEmailTab();
    m_tabFtp = buildFtpTab();
    m_pages->addTab(m_tabGeneral, AppIcons::image(AppIcons::GeneralSettings),
                    QStringLiteral("Основные"));
    m_pages->addTab(m_tabEmail, AppIcons::image(AppIcons::Email),
                    QStringLiteral("Настройка Email"));
    m_pages->addTab(m_tabFtp, AppIcons::image(AppIcons::Ftp), QStringLiteral("Настройка FTP"));

    auto* save = named(new QPushButton(QStringLiteral("&Сохранить")), "BitBtn1");
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* close = named(new QPushButton(QStringLiteral("&Закрыть")), "BitBtn3");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (auto* button : {save, close}) button->setMinimumSize(90, 25);
    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });

    m_notice = named(new QLabel, "LabelNotice");
    m_notice->setWordWrap(true);
    m_notice->hide();
    // Save says that it saved: a click that changed nothing visible must not leave one unsure.
    m_saved = named(new QLabel(QStringLiteral("Настройки сохранены")), "LabelSaved");
    m_saved->hide();
    m_savedTimer = new QTimer(this);
    m_savedTimer->setSingleShot(true);
    connect(m_savedTimer, &QTimer::timeout, m_saved, &QLabel::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saved);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);

    connectModel();
    addToolTips();
    refreshFromModel();
    markUnedited();
    setKeyboardOrder();
    new MnemonicKeys(this);
    fixSize();
}

void SettingsWindow::setKeyboardOrder() {
    // Tab walks each page top to bottom as it reads, then on to Save and Close.
    QTabBar* tabBar = m_pages->tabBar();
    const QList<QWidget*> order = {tabBar,
                                   m_checkStart,
                                   m_checkDesktop,
                                   m_localDir,
                                   m_chooseDir,
                                   m_deliveryType,
                                   m_intervalCheck,
                                   m_alertAfter,
                                   m_timeMess,
                                   m_intervalMess,
                                   m_message,
                                   m_emailTo,
                                   m_emailFrom,
                                   m_smtp,
                                   m_smtpAuth,
                                   m_smtpSsl,
                                   m_emailLogin,
                                   m_emailPass,
                                   m_emailTest,
                                   m_emailCancel,
                                   m_ftpServer,
                                   m_ftpProtocol,
                                   m_ftpLogin,
                                   m_ftpPass,
                                   m_ftpPassive,
                                   m_ftpRemoteDir,
                                   m_ftpTempUpload,
                                   m_ftpHostKey,
                                   m_ftpKeyFile,
                                   m_chooseKeyFile,
                                   m_ftpTest,
                                   m_ftpCancel,
                                   findChild<QPushButton*>(QStringLiteral("BitBtn1")),
                                   findChild<QPushButton*>(QStringLiteral("BitBtn3"))};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    // A time picker takes Tab for its hours, minutes and seconds; here the arrow keys do that
    // and Tab goes on to the next control, as everywhere else in the window.
    m_timeMess->installEventFilter(this);
    for (auto* inner : m_timeMess->findChildren<QLineEdit*>()) inner->installEventFilter(this);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        bool inPicker = watched == m_timeMess || watched->parent() == m_timeMess;
        if (inPicker && plain && tab) {
            bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(forward);
            return true;
        }
        // A digit typed where no section is selected goes over the section under the cursor,
        // instead of being refused because the section is full.
        bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
        auto* inner = m_timeMess->findChild<QLineEdit*>();
        if (inPicker && digit && inner != nullptr && !inner->hasSelectedText()) {
            m_timeMess->setSelectedSection(m_timeMess->currentSection());
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* SettingsWindow::buildGeneralTab() {
    auto* tab = named(new QWidget, "TabSheet1");
    m_checkStart = named(new QCheckBox(QStringLiteral("Запускать с системой")), "CheckBoxStart");
    m_checkDesktop =
        named(new QCheckBox(QStringLiteral("Ярлык на рабочем столе")), "CheckBoxIconDeskTop");
    m_localDir = lineEdit("EditLocalDir");
    m_localDirMark = new FieldMark("MarkLocalDir", QStringLiteral("Создать"));
    connect(m_localDirMark, &FieldMark::fixChosen, this, [this] { makeExportFolder(); });
    m_chooseDir = named(new QToolButton, "SpeedButton1");
    m_chooseDir->setText(QStringLiteral("..."));
    connect(m_chooseDir, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    m_deliveryType = named(new QComboBox, "ComboBoxTipUpload");
    m_deliveryType->addItem(AppIcons::image(AppIcons::Email), QStringLiteral("Email"));
    m_deliveryType->addItem(AppIcons::image(AppIcons::Ftp), QStringLiteral("FTP"));
    m_deliveryType->addItem(AppIcons::image(AppIcons::FtpAndEmail), QStringLiteral("FTP/Email"));
    // activated comes only from the user's pick; a load that sets the index does not adapt tabs.
    connect(m_deliveryType, &QComboBox::activated, this, [this] { ComboBoxTipUploadChange(); });

    m_intervalCheck = lineEdit("EditIntervalCheck");
    m_intervalCheck->setFixedWidth(40);
    m_upDownCheck = named(new UpDown(m_intervalCheck, 0, 720, 5), "UpDown1");
    m_intervalNote =
        named(new QLabel(QStringLiteral("Работает, только если отмечено «Запускать с системой».")),
              "LabelIntervalNote");
    m_intervalNote->setWordWrap(true);
    m_alertAfter = lineEdit("EditAlertAfter");
    m_alertAfter->setFixedWidth(28);
    m_upDownAlert = named(new UpDown(m_alertAfter, 0, 99, 1), "UpDownAlertAfter");

    auto* frame = named(new QGroupBox, "GroupBox1");
    auto* when = label("Label4",
                       "Если не было новых файлов в течение рабочего дня, то выводить сообщение "
                       "начиная с");
    when->setWordWrap(true);
    m_timeMess = named(new QTimeEdit, "PickerTimeMess");
    m_timeMess->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_intervalMess = lineEdit("EditIntervalMess");
    m_intervalMess->setFixedWidth(28);
    m_upDownMess = named(new UpDown(m_intervalMess, 0, 59, 1), "UpDown2");
    m_message = named(new QPlainTextEdit, "MemoMess");
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 2 + 12);
    // Tab leaves the box like any other; a message has no use for tab characters.
    m_message->setTabChangesFocus(true);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(2);
    timeRow->addWidget(m_timeMess);
    timeRow->addWidget(label("Label6", "каждые "));
    timeRow->addWidget(m_intervalMess);
    timeRow->addWidget(m_upDownMess);
    timeRow->addWidget(label("Label5", "минут"));
    timeRow->addStretch();
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(4, 2, 4, 4);
    frameLayout->setSpacing(2);
    frameLayout->addWidget(when);
    frameLayout->addLayout(timeRow);
    frameLayout->addWidget(label("Label7", "Текст сообщения:"));
    frameLayout->addWidget(m_message);

    auto* dirRow = new QHBoxLayout;
    dirRow->setSpacing(2);
    dirRow->addWidget(m_localDir);
    dirRow->addWidget(m_chooseDir);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(label("Label2", "Тип выгрузки:"));
    typeRow->addWidget(m_deliveryType, 1);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(2);
    intervalRow->addWidget(label("Label3", "Проверять и выгружать каждые (мин.)"));
    intervalRow->addStretch();
    intervalRow->addWidget(m_intervalCheck);
    intervalRow->addWidget(m_upDownCheck);
    auto* alertRow = new QHBoxLayout;
    alertRow->setSpacing(2);
    auto* alertLabel = label("LabelAlertAfter", "Предупреждать после неудачных отправок подряд:");
    alertLabel->setWordWrap(true);
    alertRow->addWidget(alertLabel, 1);
    alertRow->addWidget(m_alertAfter);
    alertRow->addWidget(m_upDownAlert);

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    column->addWidget(m_checkStart);
    column->addWidget(m_checkDesktop);
    column->addWidget(label("Label1", "Каталог с файлами переводов:"));
    column->addLayout(dirRow);
    column->addWidget(m_localDirMark);
    column->addLayout(typeRow);
    column->addLayout(intervalRow);
    column->addWidget(m_intervalNote);
    column->addLayout(alertRow);
    column->addWidget(frame);
    column->addStretch();
    return tab;
}

QWidget* SettingsWindow::buildEmailTab() {
    auto* tab = named(new QWidget, "TabEmail");
    m_emailTo = lineEdit("EditEmailTo");
    m_emailFrom = lineEdit("EditEmailFrom");
    m_smtp = lineEdit("EditSmtp");
    m_smtpAuth =
        named(new QCheckBox(QStringLiteral("Сервер требует авторизации")), "CheckBoxSmtpAu");
    m_smtpSsl = named(new QCheckBox(QStringLiteral("SSL/TLS")), "CheckBoxSSL");
    m_emailLogin = lineEdit("EditEmailLogin");
    m_emailPass = lineEdit("EditEmailPass");
    m_emailPass->setEchoMode(QLineEdit::Password);
    m_emailLogin->setEnabled(false);
    m_emailPass->setEnabled(false);
    m_emailTest = testButton("BitBtn2");
    m_emailCancel = cancelButton("ButtonCancelEmailTest");
    m_emailWait = waitNote("LabelEmailTestWait");
    m_smtpMark = new FieldMark("MarkSmtp");
    connect(m_emailTest, &QPushButton::clicked, this, &SettingsWindow::emailTestRequested);
    connect(m_emailFrom, &QLineEdit::textChanged, this, [this] { EditEmailFromChange(); });
    connect(m_smtpAuth, &QCheckBox::clicked, this, [this] { CheckBoxSmtpAuthClick(); });

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    addLabelled(column, label("Label12", "Адрес получателя:"), m_emailTo);
    addLabelled(column, label("Label11", "Адрес отправителя:"), m_emailFrom);
    addLabelled(column, label("Label10", "SMTP сервер:"), m_smtp);
    column->addWidget(m_smtpMark);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_smtpAuth);
    checks->addWidget(m_smtpSsl);
    checks->addStretch();
    column->addLayout(checks);
    addLabelled(column, label("Label9", "Логин SMTP сервера:"), m_emailLogin);
    addLabelled(column, label("Label8", "Пароль SMTP сервера:"), m_emailPass);
    column->addStretch();
    column->addLayout(testRow(m_emailTest, m_emailCancel, m_emailWait));
    return tab;
}

QWidget* SettingsWindow::buildFtpTab() {
    auto* tab = named(new QWidget, "TabFTP");
    m_ftpServer = lineEdit("EditFTP");
    m_ftpLogin = lineEdit("EditFTPLogin");
    m_ftpPass = lineEdit("EditFTPPass");
    m_ftpPass->setEchoMode(QLineEdit::Password);
    m_ftpPassive =
        named(new QCheckBox(QStringLiteral("Пассивный режим обмена")), "CheckBoxPassMode");
    m_ftpProtocol = named(new QComboBox, "ComboBoxFtpProtocol");
    // In the order of FtpProtocol::Kind.
    m_ftpProtocol->addItems({QStringLiteral("FTP"), QStringLiteral("FTP с шифрованием (FTPS)"),
                             QStringLiteral("SFTP (SSH)")});
    m_ftpRemoteDir = lineEdit("EditRemoutDir");
    m_ftpTempUpload = named(new QCheckBox(QStringLiteral("Загружать под временным именем")),
                            "CheckBoxTempUpload");
    m_ftpTest = testButton("BitBtn4");
    m_ftpCancel = cancelButton("ButtonCancelFtpTest");
    m_ftpWait = waitNote("LabelFtpTestWait");
    m_ftpMark = new FieldMark("MarkFTP");
    m_ftpHostKey = lineEdit("EditFtpHostKey");
    m_ftpHostKeyMark = new FieldMark("MarkFtpHostKey");
    m_ftpKeyFile = lineEdit("EditFtpKeyFile");
    m_ftpKeyFileMark = new FieldMark("MarkFtpKeyFile");
    m_chooseKeyFile = named(new QToolButton, "ButtonFtpKeyFile");
    m_chooseKeyFile->setText(QStringLiteral("..."));
    connect(m_chooseKeyFile, &QToolButton::clicked, this, [this] { chooseKeyFile(); });
    connect(m_ftpTest, &QPushButton::clicked, this, &SettingsWindow::ftpTestRequested);

    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    addLabelled(column, label("Label13", "Адрес сервера (ip или домен:порт):"), m_ftpServer);
    column->addWidget(m_ftpMark);
    auto* protocolRow = new QHBoxLayout;
    protocolRow->addWidget(label("LabelFtpProtocol", "Протокол:"));
    protocolRow->addWidget(m_ftpProtocol, 1);
    column->addLayout(protocolRow);
    addLabelled(column, label("Label14", "Логин:"), m_ftpLogin);
    addLabelled(column, label("Label15", "Пароль:"), m_ftpPass);
    column->addWidget(m_ftpPassive);
    addLabelled(column, label("Label16", "Удаленный каталог:"), m_ftpRemoteDir);
    column->addWidget(m_ftpTempUpload);
    addLabelled(column, label("LabelFtpHostKey", "Ключ сервера SFTP (SHA256:…):"), m_ftpHostKey);
    column->addWidget(m_ftpHostKeyMark);
    column->addWidget(label("LabelFtpKeyFile", "Файл ключа SFTP (необязательно):"));
    auto* keyFileRow = new QHBoxLayout;
    keyFileRow->setSpacing(2);
    keyFileRow->addWidget(m_ftpKeyFile);
    keyFileRow->addWidget(m_chooseKeyFile);
    column->addLayout(keyFileRow);
    column->addWidget(m_ftpKeyFileMark);
    column->addStretch();
    column->addLayout(testRow(m_ftpTest, m_ftpCancel, m_ftpWait));
    return tab;
}

QHBoxLayout* SettingsWindow::testRow(QPushButton* test, QPushButton* cancel, QLabel* wait) {
    connect(cancel, &QPushButton::clicked, this, &SettingsWindow::testCancelRequested);
    auto* row = new QHBoxLayout;
    row->addWidget(wait, 1);
    row->addStretch();
    row->addWidget(cancel);
    row->addWidget(test);
    return row;
}

void SettingsWindow::addToolTips() {
    const QString folder = QStringLiteral(
        "Каталог, куда учётная программа выгружает файлы переводов. Отправляются файлы, имена "
        "которых начинаются на Z, F, L или E.");
    const QString alert = QStringLiteral(
        "Сколько неудачных отправок подряд ждать, прежде чем отметить значок в трее и показать "
        "уведомление. 0 = выключено.");
    const std::pair<QWidget*, QString> tips[] = {
        {findChild<QLabel*>(QStringLiteral("Label1")), folder},
        {m_localDir, folder},
        {m_intervalCheck,
         QStringLiteral("Как часто искать и отправлять новые файлы, в минутах. 0 = выключено.")},
        {findChild<QLabel*>(QStringLiteral("LabelAlertAfter")), alert},
        {m_alertAfter, alert},
        {m_intervalMess,
         QStringLiteral("Как часто повторять напоминание, в минутах. 0 = выключено.")},
        {m_smtpSsl, QStringLiteral("Шифровать соединение с почтовым сервером (STARTTLS; на "
                                   "порту 465 — шифрование с первого байта).")},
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

void SettingsWindow::bindText(QLineEdit* edit, std::string LiveSettings::*field) {
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (!m_refreshing) m_model.*field = toUtf8(text);
    });
}

void SettingsWindow::bindCheck(QCheckBox* box, bool LiveSettings::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
        if (!m_refreshing) m_model.*field = checked;
    });
}

void SettingsWindow::connectModel() {
    bindCheck(m_checkStart, &LiveSettings::startWithSystem);
    bindCheck(m_checkDesktop, &LiveSettings::desktopShortcut);
    bindText(m_localDir, &LiveSettings::exportDir);
    bindText(m_intervalCheck, &LiveSettings::checkIntervalText);
    bindText(m_intervalMess, &LiveSettings::reminderIntervalText);
    bindText(m_emailTo, &LiveSettings::emailTo);
    bindText(m_emailFrom, &LiveSettings::emailFrom);
    bindText(m_smtp, &LiveSettings::smtpServer);
    bindText(m_emailLogin, &LiveSettings::smtpLogin);
    bindText(m_emailPass, &LiveSettings::smtpPassBox);
    bindText(m_ftpServer, &LiveSettings::ftpServer);
    bindText(m_ftpLogin, &LiveSettings::ftpLogin);
    bindText(m_ftpPass, &LiveSettings::ftpPassBox);
    bindText(m_ftpRemoteDir, &LiveSettings::ftpRemoteDir);
    bindCheck(m_smtpAuth, &LiveSettings::smtpAuth);
    bindCheck(m_smtpSsl, &LiveSettings::smtpSsl);
    bindCheck(m_ftpPassive, &LiveSettings::ftpPassive);
    bindText(m_ftpHostKey, &LiveSettings::ftpHostKey);
    bindText(m_ftpKeyFile, &LiveSettings::ftpKeyFile);
    connect(m_ftpProtocol, &QComboBox::currentIndexChanged, this, [this](int index) {
        // No item stands for a protocol text this program does not know; the model keeps it.
        if (!m_refreshing && index >= 0) {
            FtpProtocol::choose(m_model, static_cast<FtpProtocol::Kind>(index));
        }
        followFtpProtocol();
    });
    connect(m_alertAfter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The up-down writes only numbers; a text that is none keeps the number the model has.
        auto number = IniFile::toInteger(toUtf8(text));
        if (!m_refreshing && number) m_model.alertAfter = *number;
    });
    bindCheck(m_ftpTempUpload, &LiveSettings::ftpTempUpload);
    connect(m_deliveryType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing) m_model.deliveryType = index;
    });
    connect(m_timeMess, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!m_refreshing) m_model.reminderTime = fromQTime(time);
    });
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing) m_model.reminderMessage = toUtf8(m_message->toPlainText());
    });
    connect(m_localDir, &QLineEdit::textChanged, this, [this] { checkExportFolder(); });
    connect(m_smtp, &QLineEdit::textChanged, this, [this] { checkServerAddresses(); });
    connect(m_ftpServer, &QLineEdit::textChanged, this, [this] { checkServerAddresses(); });
    connect(m_ftpHostKey, &QLineEdit::textChanged, this, [this] { checkSftpKeys(); });
    connect(m_ftpKeyFile, &QLineEdit::textChanged, this, [this] { checkSftpKeys(); });
    connect(m_checkStart, &QCheckBox::toggled, this, [this] { followStartWithSystem(); });
    for (FieldMark* mark :
         {m_localDirMark, m_smtpMark, m_ftpMark, m_ftpHostKeyMark, m_ftpKeyFileMark}) {
        connect(mark, &FieldMark::shownChanged, this, [this] { fixSize(); });
    }
}

void SettingsWindow::checkExportFolder() {
    bool canMake = false;
    QString problem = exportFolderProblem(m_localDir->text(), canMake);
    m_localDirMark->setProblem(problem, canMake);
}

void SettingsWindow::checkServerAddresses() {
    m_smtpMark->setProblem(smtpAddressProblem(m_smtp->text()));
    m_ftpMark->setProblem(ftpServerProblem(m_model));
}

void SettingsWindow::checkSftpKeys() {
    // The keys count only for SFTP; another protocol leaves them unmarked and unused.
    bool sftp = sftpChosen();
    m_ftpHostKeyMark->setProblem(sftp ? hostKeyProblem(m_ftpHostKey->text()) : QString());
    m_ftpKeyFileMark->setProblem(sftp ? keyFileProblem(m_ftpKeyFile->text()) : QString());
}

bool SettingsWindow::sftpChosen() const {
    return m_ftpProtocol->currentIndex() == static_cast<int>(FtpProtocol::Kind::Sftp);
}

void SettingsWindow::followFtpProtocol() {
    bool sftp = sftpChosen();
    // Passive mode is FTP's data connection; SFTP has none.
    m_ftpPassive->setEnabled(!sftp);
    const QList<QWidget*> sftpControls = {m_ftpHostKey, m_ftpKeyFile, m_chooseKeyFile,
                                          findChild<QLabel*>(QStringLiteral("LabelFtpHostKey")),
                                          findChild<QLabel*>(QStringLiteral("LabelFtpKeyFile"))};
    for (QWidget* control : sftpControls) {
        control->setEnabled(sftp);
    }
    int port = sftp ? 22 : 21;
    m_ftpServer->setPlaceholderText(
        QStringLiteral("сервер или сервер:порт (без порта — %1)").arg(port));
    m_ftpServer->setToolTip(
        QStringLiteral("Например: %1.example.ru или 192.168.1.10:%2. Без порта — порт %3.")
            .arg(sftp ? QStringLiteral("sftp") : QStringLiteral("ftp"))
            .arg(sftp ? 2222 : 2121)
            .arg(port));
    checkServerAddresses();
    checkSftpKeys();
}

void SettingsWindow::makeExportFolder() {
    const QString folder = m_localDir->text();
    if (!QDir().mkpath(folder)) {
        MessageBox::critical(this, QStringLiteral("Не удалось создать каталог %1. Проверьте, что "
                                                  "путь указан верно и что на него есть права.")
                                       .arg(folder));
    }
    checkExportFolder();
}

void SettingsWindow::followStartWithSystem() {
    bool counts = m_checkStart->isChecked();
    m_intervalCheck->setEnabled(counts);
    m_upDownCheck->setEnabled(counts);
    m_intervalNote->setVisible(!counts);
}

void SettingsWindow::showSaved() {
    m_saved->show();
    m_savedTimer->start(kSavedShownMs);
}

QString SettingsWindow::savedText() const {
    return m_saved->isVisible() ? m_saved->text() : QString();
}

void SettingsWindow::refreshFromModel() {
    m_refreshing = true;
    auto setText = [](QLineEdit* edit, const std::string& text) {
        QString shown = fromUtf8(text);
        if (edit->text() != shown) edit->setText(shown);
    };
    m_checkStart->setChecked(m_model.startWithSystem);
    m_checkDesktop->setChecked(m_model.desktopShortcut);
    setText(m_localDir, m_model.exportDir);
    // A type this program does not know shows as no item; the model keeps the number.
    bool knownType = m_model.deliveryType >= 0 && m_model.deliveryType <= 2;
    m_deliveryType->setCurrentIndex(knownType ? m_model.deliveryType : -1);
    setText(m_intervalCheck, m_model.checkIntervalText);
    setText(m_alertAfter, std::to_string(m_model.alertAfter));
    m_timeMess->setTime(toQTime(m_model.reminderTime));
    setText(m_intervalMess, m_model.reminderIntervalText);
    if (m_message->toPlainText() != fromUtf8(m_model.reminderMessage)) {
        m_message->setPlainText(fromUtf8(m_model.reminderMessage));
    }
    setText(m_emailTo, m_model.emailTo);
    setText(m_emailFrom, m_model.emailFrom);
    setText(m_smtp, m_model.smtpServer);
    setText(m_emailLogin, m_model.smtpLogin);
    m_smtpAuth->setChecked(m_model.smtpAuth);
    m_smtpSsl->setChecked(m_model.smtpSsl);
    setText(m_emailPass, m_model.smtpPassBox);
    setText(m_ftpServer, m_model.ftpServer);
    setText(m_ftpLogin, m_model.ftpLogin);
    setText(m_ftpRemoteDir, m_model.ftpRemoteDir);
    m_ftpPassive->setChecked(m_model.ftpPassive);
    m_ftpTempUpload->setChecked(m_model.ftpTempUpload);
    auto protocol = FtpProtocol::of(m_model);
    m_ftpProtocol->setCurrentIndex(protocol ? static_cast<int>(protocol->kind()) : -1);
    setText(m_ftpHostKey, m_model.ftpHostKey);
    setText(m_ftpKeyFile, m_model.ftpKeyFile);
    setText(m_ftpPass, m_model.ftpPassBox);
    m_refreshing = false;
    CheckBoxSmtpAuthClick();
    followStartWithSystem();
    checkExportFolder();
    followFtpProtocol();
}

void SettingsWindow::setFolderChooser(PathChooser chooser) { m_chooser = std::move(chooser); }

void SettingsWindow::setKeyFileChooser(PathChooser chooser) {
    m_keyFileChooser = std::move(chooser);
}

void SettingsWindow::setTestButtonsEnabled(bool enabled) {
    m_emailTest->setEnabled(enabled);
    m_ftpTest->setEnabled(enabled);
}

void SettingsWindow::showRunningTest(TestButton running) {
    const QString busy = QStringLiteral("Проверка…");
    bool email = running == TestButton::Email;
    bool ftp = running == TestButton::Ftp;
    m_emailTest->setText(email ? busy : kTestCaption);
    m_ftpTest->setText(ftp ? busy : kTestCaption);
    m_emailCancel->setVisible(email);
    m_emailWait->setVisible(email);
    m_ftpCancel->setVisible(ftp);
    m_ftpWait->setVisible(ftp);
    // The test button greys out while any job runs; Cancel is the one control of the test.
    if (email) m_emailCancel->setFocus();
    if (ftp) m_ftpCancel->setFocus();
}

bool SettingsWindow::hasOwnEdits() const {
    // The shortcut boxes are no part of the file; ticking them alone asks nothing.
    LiveSettings now = m_model;
    now.startWithSystem = m_unedited.startWithSystem;
    now.desktopShortcut = m_unedited.desktopShortcut;
    return now != m_unedited;
}

void SettingsWindow::markUnedited() {
    m_unedited = m_model;
    m_outsideChangeWaiting = false;
}

void SettingsWindow::fileChangedOutside() {
    if (hasOwnEdits()) {
        // The edits stay; the close prompt asks about them as usual.
        m_outsideChangeWaiting = true;
        return;
    }
    if (!reloadSettings()) return;
    // The type may have changed elsewhere: the tabs and the tray's Send picture follow it.
    ComboBoxTipUploadChange();
}

void SettingsWindow::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    fixSize();
}

void SettingsWindow::keepReachable(bool reachable) { m_keepReachable = reachable; }

void SettingsWindow::showFirstTab() { m_pages->setCurrentWidget(m_tabGeneral); }

void SettingsWindow::hideWindow() {
    m_saved->hide();
    if (m_keepReachable) {
        showMinimized();
    } else {
        hide();
    }
}

void SettingsWindow::SpeedButton1Click() {
    QString start = m_localDir->text();
    if (!QFileInfo(start).isDir()) start.clear();
    QString chosen = m_chooser(this, QStringLiteral("Выберите директорию."), start);
    m_localDir->setText(chosen.isEmpty() ? start : QDir::toNativeSeparators(chosen));
}

void SettingsWindow::chooseKeyFile() {
    // The chooser opens where the named file lies; a name that is no file starts it nowhere.
    QString named = m_ftpKeyFile->text();
    QString start = QFileInfo(named).isFile() ? named : QString();
    QString chosen = m_keyFileChooser(this, QStringLiteral("Выберите файл ключа."), start);
    if (!chosen.isEmpty()) m_ftpKeyFile->setText(QDir::toNativeSeparators(chosen));
}

void SettingsWindow::pinFtpHostKey(const QString& fingerprint) {
    m_ftpHostKey->setText(fingerprint);
    m_pages->setCurrentWidget(m_tabFtp);
}

void SettingsWindow::EditEmailFromChange() {
    if (m_refreshing) return;
    m_emailLogin->setText(m_emailFrom->text());
}

void SettingsWindow::CheckBoxSmtpAuthClick() {
    bool authenticate = m_smtpAuth->isChecked();
    m_emailLogin->setEnabled(authenticate);
    m_emailPass->setEnabled(authenticate);
}

void SettingsWindow::ComboBoxTipUploadChange() {
    int type = m_deliveryType->currentIndex();
    m_pages->setTabVisible(m_pages->indexOf(m_tabEmail), type != 1);
    m_pages->setTabVisible(m_pages->indexOf(m_tabFtp), type != 0);
    emit sendImageChanged(AppIcons::imageForDeliveryType(type));
}

bool SettingsWindow::saveSettings() {
    auto saved = m_store.Save(m_model);
    refreshFromModel();
    if (!saved) {
        MessageBox::critical(this, fromUtf8(saved.error().message));
        return false;
    }
    markUnedited();
    emit timersNeedArming();
    UpdateShortcuts();
    showSaved();
    return true;
}

bool SettingsWindow::reloadSettings() {
    auto loaded = m_store.LoadSettings(m_model);
    refreshFromModel();
    // What could be read is the file's; nothing in the model is an edit of this window now.
    markUnedited();
    if (!loaded) {
        MessageBox::critical(this, fromUtf8(loaded.error().message));
        return false;
    }
    emit timersNeedArming();
    return true;
}

bool SettingsWindow::discardEdits() {
    if (!reloadSettings()) return false;
    ComboBoxTipUploadChange();
    return true;
}

void SettingsWindow::UpdateShortcuts() {
    // A shortcut that exists is never rewritten, whatever it points to.
    auto update = [this](bool wanted, const std::filesystem::path& shortcut) {
        bool present = ShortcutFile::exists(shortcut);
        if (wanted && !present) ShortcutFile::create(shortcut, m_shortcuts.exe);
        if (!wanted && present) ShortcutFile::remove(shortcut);
    };
    update(m_model.startWithSystem, m_shortcuts.startup);
    update(m_model.desktopShortcut, m_shortcuts.desktop);
}

void SettingsWindow::closeWindow() {
    if (!hasOwnEdits()) {
        // A save made elsewhere while this window had edits, undone since, comes in now.
        if (m_outsideChangeWaiting && !reloadSettings()) return;
        hideWindow();
        return;
    }
    if (!m_store.SettingsChanged(m_model)) {
        hideWindow();
        return;
    }
    switch (MessageBox::askSaveChanges(this)) {
        case QMessageBox::Yes:
            if (saveSettings()) hideWindow();
            break;
        case QMessageBox::No:
            if (discardEdits()) hideWindow();
            break;
        default:
            break;
    }
}

bool SettingsWindow::FormCloseQuery() {
    // Only edits made here are asked about: answering Yes must never write this window's older
    // values over a save made elsewhere.
    if (!hasOwnEdits() || !m_store.SettingsChanged(m_model)) return true;
    switch (MessageBox::askSaveChanges(this)) {
        case QMessageBox::Yes:
            return saveSettings();
        case QMessageBox::No:
            return discardEdits();
        default:
            return false;
    }
}

void SettingsWindow::showEvent(QShowEvent* event) {
    CheckBoxSmtpAuthClick();
    // The folder may have come or gone while the window was hidden.
    checkExportFolder();
    QWidget::showEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // The close box asks the program to end: the program runs the close query and decides. It
    // is asked first, since a closed window looks like a hidden one and ends all sending; a
    // session that ends asks nothing, so that a question never holds up the log-out.
    event->ignore();
    if (!qApp->isSavingSession() && MessageBox::askEndProgram(this) != QMessageBox::Yes) return;
    emit closeRequested();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::fixSize() {
    // A mark shown or hidden just now counts only once the layout has taken it in.
    if (layout() != nullptr) layout()->activate();
    QSize wanted = sizeHint().expandedTo(QSize(kDesignWidth, kDesignHeight));
    setFixedSize(wanted);
}

}  // namespace ferrybox
