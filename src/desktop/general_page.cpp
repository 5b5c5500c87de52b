/*
 * Builds the general tab and carries its values between the controls and the settings model. Edits
 * reach the model through bindings or, where a value needs converting, through slots of their own;
 * refreshing() keeps a load from being written back as an edit. showValues fills the controls, and
 * followValues then settles what depends on them: the mark beside the export folder and whether
 * the check interval can be edited. The mark can offer to create a missing folder, after which the
 * folder is checked again. An event filter changes how the time picker treats Tab and digits.
 */
#include "desktop/general_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/app_icons.h"
#include "desktop/delivery_type_number.h"
#include "desktop/field_mark.h"
#include "desktop/message_box.h"
#include "desktop/page_widgets.h"
#include "desktop/up_down.h"
#include "settings/ini_file.h"

namespace ferrybox {
namespace {

QString defaultChooser(QWidget* parent, const QString& caption, const QString& startFolder) {
    // ReadOnly takes away the button that makes a new folder. Windows users get the system's own
    // chooser, with their shortcuts and network places.
    QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly;
#ifndef Q_OS_WIN
    // Outside Windows Qt's own dialog is used, which follows the ReadOnly option.
    options |= QFileDialog::DontUseNativeDialog;
#endif
    // A cancelled choice comes back as an empty string.
    return QFileDialog::getExistingDirectory(parent, caption, startFolder, options);
}

// What stops every pass about the export folder, in words; empty when it is a folder.
QString exportFolderProblem(const QString& folder, bool& canMake) {
    // Cleared first, so the early returns leave it false. It turns true only for a path where
    // nothing exists: a folder cannot be made from an empty name or in place of a file.
    canMake = false;
    if (folder.trimmed().isEmpty())
        return QStringLiteral("Каталог не указан: файлы не будут отправляться.");
    // The path is looked up as typed; trimming serves only the test for emptiness. isDir is asked
    // before exists, so whatever exists past that point is not a folder.
    QFileInfo info(folder);
    if (info.isDir()) return {};
    if (info.exists())
        return QStringLiteral("Это файл, а не каталог: файлы не будут отправляться.");
    canMake = true;
    return QStringLiteral("Такого каталога нет: файлы не будут отправляться.");
}

QTime toQTime(const TimeOfDay& time) { return QTime(time.hour, time.minute, time.second); }

// Milliseconds are dropped, as TimeOfDay is filled with hours, minutes and seconds only, the same
// parts the picker displays.
TimeOfDay fromQTime(const QTime& time) {
    return TimeOfDay{time.hour(), time.minute(), time.second()};
}

}  // namespace

// build comes first because the other steps, and the filters installed below, need its widgets.
GeneralPage::GeneralPage(LiveSettings& model)
    : SettingsPage(model, "TabSheet1"), m_chooser(defaultChooser) {
    build();
    connectModel();
    addToolTips();
    // A time picker takes Tab for its hours, minutes and seconds; here the arrow keys do that
    // and Tab goes on to the next control, as everywhere else in the window.
    m_timeMess->installEventFilter(this);
    // The picker's inner line edit is filtered as well, since key events may be delivered to it
    // and not to the picker itself.
    for (auto* inner : m_timeMess->findChildren<QLineEdit*>()) inner->installEventFilter(this);
}

void GeneralPage::build() {
    m_checkStart = named(new QCheckBox(QStringLiteral("Запускать с системой")), "CheckBoxStart");
    m_checkDesktop =
        named(new QCheckBox(QStringLiteral("Ярлык на рабочем столе")), "CheckBoxIconDeskTop");
    m_localDir = namedLineEdit("EditLocalDir");
    m_localDirMark = new FieldMark("MarkLocalDir", QStringLiteral("Создать"));
    // The mark's button leads to makeExportFolder. checkExportFolder offers it only where
    // exportFolderProblem says the folder can be made.
    connect(m_localDirMark, &FieldMark::fixChosen, this, [this] { makeExportFolder(); });
    m_chooseDir = named(new QToolButton, "SpeedButton1");
    m_chooseDir->setText(QStringLiteral("..."));
    connect(m_chooseDir, &QToolButton::clicked, this, [this] { chooseExportFolder(); });

    m_deliveryType = named(new QComboBox, "ComboBoxTipUpload");
    m_deliveryType->addItem(AppIcons::image(AppIcons::Email), QStringLiteral("Email"));
    m_deliveryType->addItem(AppIcons::image(AppIcons::Ftp), QStringLiteral("FTP"));
    m_deliveryType->addItem(AppIcons::image(AppIcons::FtpAndEmail), QStringLiteral("FTP/Email"));
    // In the order of DeliveryType. activated comes only from the user's pick; a load that sets
    // the index does not adapt the tabs.
    connect(m_deliveryType, &QComboBox::activated, this, &GeneralPage::deliveryTypePicked);

    m_intervalCheck = namedLineEdit("EditIntervalCheck");
    m_intervalCheck->setFixedWidth(40);
    m_upDownCheck = named(new UpDown(m_intervalCheck, 0, 720, 5), "UpDown1");
    m_intervalNote =
        named(new QLabel(QStringLiteral("Работает, только если отмечено «Запускать с системой».")),
              "LabelIntervalNote");
    m_intervalNote->setWordWrap(true);
    m_alertAfter = namedLineEdit("EditAlertAfter");
    m_alertAfter->setFixedWidth(28);
    m_upDownAlert = named(new UpDown(m_alertAfter, 0, 99, 1), "UpDownAlertAfter");

    auto* frame = named(new QGroupBox, "GroupBox1");
    auto* when = namedLabel("Label4",
                            "Если не было новых файлов в течение рабочего дня, то выводить "
                            "сообщение начиная с");
    when->setWordWrap(true);
    m_timeMess = named(new QTimeEdit, "PickerTimeMess");
    m_timeMess->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_intervalMess = namedLineEdit("EditIntervalMess");
    m_intervalMess->setFixedWidth(28);
    m_upDownMess = named(new UpDown(m_intervalMess, 0, 59, 1), "UpDown2");
    m_message = named(new QPlainTextEdit, "MemoMess");
    // The height comes from the font, so two lines fit at any text size: with a line spacing of 16
    // pixels the box is 16 * 2 + 12 = 44 high.
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 2 + 12);
    // Tab leaves the box like any other; a message has no use for tab characters.
    m_message->setTabChangesFocus(true);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(2);
    timeRow->addWidget(m_timeMess);
    timeRow->addWidget(namedLabel("Label6", "каждые "));
    timeRow->addWidget(m_intervalMess);
    timeRow->addWidget(m_upDownMess);
    timeRow->addWidget(namedLabel("Label5", "минут"));
    timeRow->addStretch();
    // Given the frame as its parent, this layout installs itself there, and the widgets added to
    // it become the frame's children.
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(4, 2, 4, 4);
    frameLayout->setSpacing(2);
    frameLayout->addWidget(when);
    frameLayout->addLayout(timeRow);
    frameLayout->addWidget(namedLabel("Label7", "Текст сообщения:"));
    frameLayout->addWidget(m_message);

    auto* dirRow = new QHBoxLayout;
    dirRow->setSpacing(2);
    dirRow->addWidget(m_localDir);
    dirRow->addWidget(m_chooseDir);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(namedLabel("Label2", "Тип выгрузки:"));
    typeRow->addWidget(m_deliveryType, 1);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->setSpacing(2);
    intervalRow->addWidget(namedLabel("Label3", "Проверять и выгружать каждые (мин.)"));
    intervalRow->addStretch();
    intervalRow->addWidget(m_intervalCheck);
    intervalRow->addWidget(m_upDownCheck);
    auto* alertRow = new QHBoxLayout;
    alertRow->setSpacing(2);
    auto* alertLabel =
        namedLabel("LabelAlertAfter", "Предупреждать после неудачных отправок подряд:");
    alertLabel->setWordWrap(true);
    alertRow->addWidget(alertLabel, 1);
    alertRow->addWidget(m_alertAfter);
    alertRow->addWidget(m_upDownAlert);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);
    column->addWidget(m_checkStart);
    column->addWidget(m_checkDesktop);
    column->addWidget(namedLabel("Label1", "Каталог с файлами переводов:"));
    column->addLayout(dirRow);
    column->addWidget(m_localDirMark);
    column->addLayout(typeRow);
    column->addLayout(intervalRow);
    column->addWidget(m_intervalNote);
    column->addLayout(alertRow);
    column->addWidget(frame);
    column->addStretch();
}

// Plain texts and check boxes use the shared bindings. The alert count, delivery type, time and
// message have slots here because each is converted on its way to the model, and each slot must
// test refreshing() itself.
void GeneralPage::connectModel() {
    bindCheck(m_checkStart, &LiveSettings::startWithSystem);
    bindCheck(m_checkDesktop, &LiveSettings::desktopShortcut);
    bindText(m_localDir, &LiveSettings::exportDir);
    bindText(m_intervalCheck, &LiveSettings::checkIntervalText);
    bindText(m_intervalMess, &LiveSettings::reminderIntervalText);
    connect(m_alertAfter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The up-down writes only numbers; a text that is none keeps the number the model has.
        auto number = IniFile::toInteger(text.toStdString());
        if (!refreshing() && number) m_model.alertAfter = *number;
    });
    // Qt sends currentIndexChanged before activated, so the model already holds the new type when
    // deliveryTypePicked goes out to its listeners.
    connect(m_deliveryType, &QComboBox::currentIndexChanged, this, [this] {
        // No item stands for a type this program does not know; the model keeps its number.
        std::optional<DeliveryType> type = deliveryType();
        if (!refreshing() && type) m_model.deliveryType = deliveryTypeNumber(*type);
    });
    // The model changes with each step of a section, not only when the picker loses the focus.
    connect(m_timeMess, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        if (!refreshing()) m_model.reminderTime = fromQTime(time);
    });
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing()) m_model.reminderMessage = m_message->toPlainText().toStdString();
    });
    // The check reads the field and not the model, so it does not matter whether it runs before or
    // after the binding of the same field.
    connect(m_localDir, &QLineEdit::textChanged, this, [this] { checkExportFolder(); });
    connect(m_checkStart, &QCheckBox::toggled, this, [this] { followStartWithSystem(); });
}

// Two labels are looked up by object name, so build must have put them into the page's layouts
// already. Their names must match those given there: findChild returns null for an unknown name,
// and the loop below uses each pointer.
void GeneralPage::addToolTips() {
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
    };
    for (const auto& [control, tip] : tips) control->setToolTip(tip);
}

// The up-downs are not listed; their fields stand for them in the order.
QList<QWidget*> GeneralPage::keyboardOrder() const {
    return {m_checkStart,    m_checkDesktop, m_localDir, m_chooseDir,    m_deliveryType,
            m_intervalCheck, m_alertAfter,   m_timeMess, m_intervalMess, m_message};
}

// Returning true swallows the key, which happens only for Tab. A digit has its section selected
// first and then goes on to the picker, which does the typing.
bool GeneralPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is left out of this test because it only turns the direction. Tab with Ctrl or Alt
        // keeps its usual meaning.
        bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        bool inPicker = watched == m_timeMess || watched->parent() == m_timeMess;
        if (inPicker && plain && tab) {
            // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both go backward.
            bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(forward);
            return true;
        }
        // A digit typed where no section is selected goes over the section under the cursor,
        // instead of being refused because the section is full.
        bool digit = key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9;
        auto* inner = m_timeMess->findChild<QLineEdit*>();
        if (inPicker && digit && inner != nullptr && !inner->hasSelectedText()) {
            // With 12:30:00 shown and the cursor in the minutes, this selects 30, so a typed 4
            // replaces it. When text is already selected this is skipped: a second digit must not
            // reselect the section on account of a selection the user made.
            m_timeMess->setSelectedSection(m_timeMess->currentSection());
        }
    }
    // The base filter returns false, so other events reach the picker unchanged.
    return QWidget::eventFilter(watched, event);
}

// Setting a control fires its change signal, and the slots in connectModel tell a load from an
// edit by refreshing().
void GeneralPage::showValues() {
    m_checkStart->setChecked(m_model.startWithSystem);
    m_checkDesktop->setChecked(m_model.desktopShortcut);
    showText(m_localDir, m_model.exportDir);
    // A type this program does not know shows as no item; the model keeps the number.
    std::optional<DeliveryType> type = deliveryTypeOf(m_model.deliveryType);
    // The number goes through DeliveryType and back, so only a known type becomes a row. The rows
    // must stay in the order of these numbers, because deliveryType() reads the row as one.
    m_deliveryType->setCurrentIndex(type ? deliveryTypeNumber(*type) : -1);
    showText(m_intervalCheck, m_model.checkIntervalText);
    showText(m_alertAfter, std::to_string(m_model.alertAfter));
    m_timeMess->setTime(toQTime(m_model.reminderTime));
    showText(m_intervalMess, m_model.reminderIntervalText);
    // setPlainText resets the cursor and the undo history even for the same text, so an unchanged
    // message is left alone.
    if (m_message->toPlainText() != QString::fromStdString(m_model.reminderMessage)) {
        m_message->setPlainText(QString::fromStdString(m_model.reminderMessage));
    }
}

// Change signals do not fire when a load brings the same values, yet the folder may have appeared
// or gone from the disk meanwhile. Both parts are therefore settled here regardless.
void GeneralPage::followValues() {
    followStartWithSystem();
    checkExportFolder();
}

void GeneralPage::setFolderChooser(PathChooser chooser) { m_chooser = std::move(chooser); }

// The choice is written to the field, so the binding and the folder check follow as they do for
// typing.
void GeneralPage::chooseExportFolder() {
    QString start = m_localDir->text();
    // A path that is no folder cannot serve as a start, so the chooser gets an empty one and picks
    // its own.
    if (!QFileInfo(start).isDir()) start.clear();
    QString chosen = m_chooser(window(), QStringLiteral("Выберите директорию."), start);
    m_localDir->setText(chosen.isEmpty() ? start : QDir::toNativeSeparators(chosen));
}

// Looks at the disk anew on each call; nothing is remembered from the last check.
void GeneralPage::checkExportFolder() {
    bool canMake = false;
    QString problem = exportFolderProblem(m_localDir->text(), canMake);
    m_localDirMark->setProblem(problem, canMake);
}

// mkpath makes missing parent folders too, and it succeeds if the folder has come into being since
// the last check.
void GeneralPage::makeExportFolder() {
    const QString folder = m_localDir->text();
    if (!QDir().mkpath(folder)) {
        MessageBox::critical(window(),
                             QStringLiteral("Не удалось создать каталог %1. Проверьте, что "
                                            "путь указан верно и что на него есть права.")
                                 .arg(folder));
    }
    // The field's text has not changed, so no signal would refresh the mark. The check runs after
    // a failure as well, which keeps the mark true to the disk.
    checkExportFolder();
}

// The interval keeps its text while disabled. The note that explains why is shown only then.
void GeneralPage::followStartWithSystem() {
    bool counts = m_checkStart->isChecked();
    m_intervalCheck->setEnabled(counts);
    m_upDownCheck->setEnabled(counts);
    m_intervalNote->setVisible(!counts);
}

// With no item shown the index is -1, which stands for no delivery type.
std::optional<DeliveryType> GeneralPage::deliveryType() const {
    return deliveryTypeOf(m_deliveryType->currentIndex());
}

}  // namespace ferrybox
