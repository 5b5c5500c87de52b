#include "desktop/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QSystemTrayIcon>

#include "desktop/app_icons.h"
#include "desktop/desktop_notifier.h"

namespace ferrybox {
namespace {

QAction* addItem(QMenu* menu, const char* name, const QString& caption, int imageIndex) {
    auto* action = menu->addAction(AppIcons::image(imageIndex), caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("imageIndex", imageIndex);
    return action;
}

}  // namespace

QString firstCharacters(const QString& text, int count) {
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                    text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QString cutAtWord(const QString& text, int count) {
    QString head = firstCharacters(text, count);
    if (head.size() == text.size()) return head;
    head = firstCharacters(text, count - 1);
    // A word cut in half reads as another word; the cut goes to the last blank, unless that
    // would throw away most of the text (one long name).
    qsizetype blank = head.size();
    while (blank > 0 && !head.at(blank - 1).isSpace()) --blank;
    if (blank > head.size() / 2) head.truncate(blank);
    while (!head.isEmpty() && (head.back().isSpace() || head.back().isPunct())) head.chop(1);
    return head + QChar(u'…');
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), m_icon(new QSystemTrayIcon(this)), m_menu(new QMenu) {
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_send = addItem(m_menu, "N4", QStringLiteral("Отправ&ить"), AppIcons::Email);
    auto* log = addItem(m_menu, "N5", QStringLiteral("&Журнал"), AppIcons::Log);
    auto* settings = addItem(m_menu, "N2", QStringLiteral("&Настройки"), AppIcons::Settings);
    auto* about = addItem(m_menu, "N3", QStringLiteral("О &программе..."), AppIcons::About);
    auto* exit = addItem(m_menu, "N1", QStringLiteral("&Выход"), AppIcons::Exit);
    QFont bold = m_send->font();
    bold.setBold(true);
    m_send->setFont(bold);
    m_menu->setDefaultAction(m_send);
    connect(m_send, &QAction::triggered, this, &TrayIcon::sendChosen);
    connect(log, &QAction::triggered, this, &TrayIcon::logChosen);
    connect(settings, &QAction::triggered, this, &TrayIcon::settingsChosen);
    connect(about, &QAction::triggered, this, &TrayIcon::aboutChosen);
    connect(exit, &QAction::triggered, this, &TrayIcon::exitChosen);

    m_icon->setObjectName(QStringLiteral("TrayIcon1"));
    m_icon->setIcon(AppIcons::programIcon());
    m_status = QStringLiteral("Отправка еще не производилась.");
    m_icon->setToolTip(m_status);
    // The menu opens on a right click only; activated() is left unconnected on purpose, so a
    // left or double click does nothing.
    m_icon->setContextMenu(m_menu);
}

TrayIcon::~TrayIcon() {
    m_icon->hide();
    delete m_menu;
}

void TrayIcon::show() { m_icon->show(); }

void TrayIcon::hide() { m_icon->hide(); }

bool TrayIcon::isShown() const { return m_icon->isVisible(); }

QString TrayIcon::hint() const { return m_status; }

QIcon TrayIcon::icon() const { return m_icon->icon(); }

QString TrayIcon::toolTip() const { return m_icon->toolTip(); }

void TrayIcon::setHint(const QString& text) {
    m_status = text;
    showToolTip();
}

void TrayIcon::showToolTip() {
    // The alert comes first: it is what the user must not miss when the hint is cut.
    // A status that the alert already names (the reason a pass stopped) is not said twice.
    bool saidInAlert = m_alert.contains(m_status);
    QString full = m_alert.isEmpty() ? m_status
                   : saidInAlert     ? m_alert
                                     : m_alert + QLatin1Char('\n') + m_status;
    QString shown = cutAtWord(full, kHintLength);
    if (shown != m_icon->toolTip()) m_icon->setToolTip(shown);
}

void TrayIcon::setAlert(const QString& text) {
    if (text == m_alert) return;
    bool markChanges = text.isEmpty() != m_alert.isEmpty();
    m_alert = text;
    if (markChanges) {
        m_icon->setIcon(m_alert.isEmpty() ? AppIcons::programIcon()
                                          : AppIcons::failingProgramIcon());
    }
    showToolTip();
}

void TrayIcon::showAlertNotice(const QString& text) {
    m_lastAlertNotice = firstCharacters(text, kBalloonLength);
    ++m_alertNotices;
    const QString title = QStringLiteral("Файлы не отправлены");
    if (DesktopNotifier::notify(title, m_lastAlertNotice, DesktopNotifier::Urgency::Normal,
                                QStringLiteral("dialog-warning"), kBalloonMs)) {
        return;
    }
    m_icon->showMessage(title, m_lastAlertNotice, QSystemTrayIcon::Warning, kBalloonMs);
}

void TrayIcon::postHint(const QString& text) {
    std::lock_guard lock(m_postedHintMutex);
    bool callPending = m_postedHint.has_value();
    m_postedHint = text;
    // One queued call carries any number of hints posted before it runs. It is queued by name, so
    // nothing built on this thread is read on the GUI thread outside the mutex.
    if (!callPending) QMetaObject::invokeMethod(this, "showPostedHint", Qt::QueuedConnection);
}

void TrayIcon::showPostedHint() {
    std::optional<QString> hint;
    {
        std::lock_guard lock(m_postedHintMutex);
        hint.swap(m_postedHint);
    }
    if (hint) setHint(*hint);
}

void TrayIcon::setSendImage(int imageIndex) {
    if (m_send->property("imageIndex").toInt() == imageIndex) return;
    m_send->setIcon(AppIcons::image(imageIndex));
    m_send->setProperty("imageIndex", imageIndex);
}

void TrayIcon::showReminder(const QString& text) {
    m_lastBalloon = firstCharacters(text, kBalloonLength);
    const QString title = QStringLiteral("Внимание!!!");
    // Normal urgency: the notification services keep a critical notice until it is clicked away,
    // and the reminder is meant to go after its 20 seconds and come back at the next tick.
    if (DesktopNotifier::notify(title, m_lastBalloon, DesktopNotifier::Urgency::Normal,
                                QStringLiteral("dialog-warning"), kBalloonMs)) {
        return;
    }
    m_icon->showMessage(title, m_lastBalloon, QSystemTrayIcon::Warning, kBalloonMs);
}

void TrayIcon::showNotice(const QString& text) {
    m_lastNotice = text;
    const QString title = QApplication::applicationName();
    if (DesktopNotifier::notify(title, text, DesktopNotifier::Urgency::Low,
                                QStringLiteral("dialog-information"), kNoticeMs)) {
        return;
    }
    m_icon->showMessage(title, text, QSystemTrayIcon::Information, kNoticeMs);
}

}  // namespace ferrybox
