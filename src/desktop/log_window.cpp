#include "desktop/log_window.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/send_log_text.h"
#include "desktop/app_icons.h"
#include "desktop/message_box.h"
#include "desktop/qt_translation.h"
#include "platform/path_text.h"

namespace ferrybox {
namespace {

QDate toQDate(const CivilDate& day) { return QDate(day.year, day.month, day.day); }

CivilDate fromQDate(const QDate& date) { return CivilDate{date.year(), date.month(), date.day()}; }

// The style's own size hint leaves the last digit behind the drop-down arrow under Windows
// fonts; the field is made as wide as a combo box around the widest date.
int wholeDateWidth(const QDateEdit& edit) {
    QStyleOptionComboBox option;
    option.initFrom(&edit);
    option.editable = true;
    QSize text(edit.fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888 ")),
               edit.fontMetrics().height());
    return std::max(
        edit.sizeHint().width(),
        edit.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &edit).width());
}

}  // namespace

const QString LogWindow::kNoLogText = QStringLiteral("За этот день журнала нет.");

LogWindow::LogWindow(std::filesystem::path logsDir, QWidget* parent)
    : QWidget(parent, Qt::Window), m_logsDir(std::move(logsDir)) {
    setObjectName(QStringLiteral("FormLog"));
    setWindowTitle(QStringLiteral("Журнал отправки"));
    setWindowIcon(AppIcons::image(AppIcons::Log));
    // The calendar's month and day names are Russian like every other text of the window.
    setLocale(ProgramLocale());

    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("PickerLogDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setMinimumWidth(wholeDateWidth(*m_date));
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("MemoLog"));
    m_text->setReadOnly(true);
    // Log lines are columns of times and names; they read best unbroken.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_state = new QLabel;
    m_state->setObjectName(QStringLiteral("LabelLogState"));
    m_openFolder = new QPushButton(QStringLiteral("Открыть папку журналов"));
    m_openFolder->setObjectName(QStringLiteral("ButtonOpenLogs"));
    m_openFolder->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Журнал за:")));
    top->addWidget(m_date);
    top->addWidget(m_state, 1);
    top->addWidget(m_openFolder);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(m_text, 1);
    resize(640, 420);

    m_openFolderUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(m_date, &QDateEdit::dateChanged, this, [this] { loadShownDay(); });
    connect(m_openFolder, &QPushButton::clicked, this, [this] { openLogFolder(); });
}

void LogWindow::showDay(const CivilDate& day) {
    QDate date = toQDate(day);
    // Days after today have no log yet.
    m_date->setMaximumDate(date > m_date->maximumDate() ? date : m_date->maximumDate());
    if (m_date->date() == date) {
        loadShownDay();
    } else {
        m_date->setDate(date);
    }
}

void LogWindow::reload() { loadShownDay(); }

CivilDate LogWindow::shownDay() const { return fromQDate(m_date->date()); }

void LogWindow::setFolderOpener(std::function<bool(const QUrl&)> opener) {
    m_openFolderUrl = std::move(opener);
}

void LogWindow::openLogFolder() {
    const QString folder = QString::fromStdString(PathText::of(m_logsDir));
    if (m_openFolderUrl(QUrl::fromLocalFile(folder))) return;
    MessageBox::critical(this, QStringLiteral("Не удалось открыть папку журналов: в системе не "
                                              "найден файловый менеджер. Журналы лежат в папке "
                                              "%1")
                                   .arg(QDir::toNativeSeparators(folder)));
}

void LogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogWindow::loadShownDay() {
    auto text = SendLogText::read(m_logsDir, shownDay());
    if (!text) {
        m_text->clear();
        m_state->setText(QString::fromStdString(text.error().message));
        return;
    }
    if (!*text) {
        m_text->clear();
        m_state->setText(kNoLogText);
        return;
    }
    m_state->clear();
    // One call for the whole text: the widget lays it out lazily, so a large log opens at once.
    m_text->setPlainText(QString::fromStdString(**text));
    // The latest pass is at the end.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

}  // namespace ferrybox
