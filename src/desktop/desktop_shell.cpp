#include "desktop/desktop_shell.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/arm_timers.h"
#include "app/reminder_due.h"
#include "app/startup_state.h"
#include "app/window_placement.h"
#include "app/working_dirs_setup.h"
#include "desktop/about_box.h"
#include "desktop/app_icons.h"
#include "desktop/bring_to_front.h"
#include "desktop/delivery_type_number.h"
#include "desktop/log_window.h"
#include "desktop/message_box.h"
#include "desktop/run_guarded.h"
#include "desktop/timer_change.h"
#include "platform/clock.h"

namespace ferrybox {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

TimerChange applyTimer(QTimer& timer, const TimerSetting& setting) {
    TimerChange change = TimerChangeFor(timer.isActive(), timer.interval(), setting);
    switch (change) {
        case TimerChange::Restart:
            timer.start(setting.intervalMs);
            break;
        case TimerChange::Stop:
            timer.stop();
            timer.setInterval(setting.intervalMs);
            break;
        case TimerChange::Keep:
            // Setting the interval of a running timer would restart it.
            if (!timer.isActive()) timer.setInterval(setting.intervalMs);
            break;
    }
    return change;
}

}  // namespace

DesktopShell::DesktopShell(StartupState& state, DesktopServices services, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_services(std::move(services)),
      m_store(state.programDir / "data.ini"),
      m_sends(state, m_services, m_jobs, m_tray, access()),
      m_tests(m_jobs, state.settings, m_services, access()),
      m_fileWatcher(state.programDir / "data.ini") {
    m_checkTimer.setObjectName(QStringLiteral("Timer1"));
    m_reminderTimer.setObjectName(QStringLiteral("Timer2"));
    connectParts();
}

DesktopShell::~DesktopShell() = default;

void DesktopShell::connectParts() {
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { guarded([this] { onCheckTimer(); }); });
    connect(&m_reminderTimer, &QTimer::timeout, this,
            [this] { guarded([this] { onReminderTimer(); }); });
    connect(&m_tray, &TrayIcon::sendChosen, this, [this] { guarded([this] { sendNow(); }); });
    connect(&m_tray, &TrayIcon::logChosen, this, [this] { guarded([this] { showLog(); }); });
    connect(&m_tray, &TrayIcon::settingsChosen, this,
            [this] { guarded([this] { showSettings(); }); });
    connect(&m_tray, &TrayIcon::aboutChosen, this, [this] { guarded([this] { showAbout(); }); });
    connect(&m_tray, &TrayIcon::exitChosen, this, [this] { guarded([this] { exitProgram(); }); });
    connect(&m_jobs, &BackgroundJobs::runningChanged, this, &DesktopShell::jobsChanged);
    connect(&m_sends, &SendRunner::logWritten, this, [this] {
        if (m_logWindow && m_logWindow->isVisible()) m_logWindow->reload();
    });
    connect(&m_fileWatcher, &SettingsFileWatcher::changed, this,
            [this] { guarded([this] { settingsFileChanged(); }); });
    connect(&m_jobs, &BackgroundJobs::failed, this,
            [this](const QString& message) { MessageBox::critical(dialogParent(), message); });
}

SettingsWindow& DesktopShell::window() {
    if (!m_window) makeWindow();
    return *m_window;
}

AboutBox& DesktopShell::about() {
    if (!m_about) makeWindow();
    return *m_about;
}

LogWindow& DesktopShell::logWindow() {
    if (!m_logWindow) {
        // After a start-up error the folders may be missing; the window says the day has no log.
        WorkingDirs dirs = m_state.dirs.value_or(WorkingDirsIn(m_state.programDir));
        m_logWindow = std::make_unique<LogWindow>(dirs.logs);
    }
    return *m_logWindow;
}

void DesktopShell::makeWindow() {
    m_window = std::make_unique<SettingsWindow>(m_state.settings, m_store, m_state.shortcuts);
    // Making the About box gives the window its title, so it comes right after the window.
    m_about = std::make_unique<AboutBox>(m_window.get());
    connectWindow();
    placeWindow();
    m_window->showTabsForDeliveryType();
    m_window->showFirstTab();
    m_window->setTestButtonsEnabled(!m_jobs.busy());
    if (!m_trayAvailable) {
        // Hidden without a tray icon the program could be reached by nothing at all.
        m_window->keepReachable(true);
        m_window->showNotice(noTrayNotice());
    }
}

void DesktopShell::connectWindow() {
    SettingsWindow* window = m_window.get();
    connect(window, &SettingsWindow::sendImageChanged, &m_tray, &TrayIcon::setSendImage);
    connect(window, &SettingsWindow::timersNeedArming, this, [this] {
        armTimers();
        m_sends.showAlerts();
    });
    connect(window, &SettingsWindow::closeRequested, this,
            [this] { guarded([this] { requestClose(); }); });
    connect(window, &SettingsWindow::emailTestRequested, this,
            [this] { guarded([this] { m_tests.testEmail(); }); });
    connect(window, &SettingsWindow::ftpTestRequested, this,
            [this] { guarded([this] { m_tests.testFtp(); }); });
    connect(window, &SettingsWindow::testCancelRequested, this, [this] { m_tests.cancel(); });
}

QWidget* DesktopShell::dialogParent() const { return m_window.get(); }

ShellAccess DesktopShell::access() {
    return ShellAccess{.window = [this]() -> SettingsWindow& { return window(); },
                       .dialogParent = [this] { return dialogParent(); },
                       .trayAvailable = [this] { return m_trayAvailable; }};
}

void DesktopShell::guarded(const std::function<void()>& action) {
    runGuarded(dialogParent(), action);
}

void DesktopShell::start(bool trayAvailable) {
    m_trayAvailable = trayAvailable;
    showSendImage();
    if (m_state.settingsLoaded) armTimers();
    m_sends.restoreAlerts();
    if (m_trayAvailable) m_tray.show();
    bool showWindow = !m_trayAvailable || m_state.runMode == RunMode::Settings;
    if (showWindow) window().show();
    if (!m_state.error.empty()) MessageBox::critical(dialogParent(), fromUtf8(m_state.error));
    // The resident start-up cycle runs on the worker, so the tray answers from the first moment.
    if (m_state.error.empty() && m_state.runMode == RunMode::Resident) m_sends.launchSendCycle();
}

void DesktopShell::trayBecameAvailable() {
    if (m_trayAvailable || m_ending) return;
    m_trayAvailable = true;
    m_tray.show();
    if (!m_window) return;
    m_window->keepReachable(false);
    m_window->showNotice(QString());
    // Only the settings run mode shows the window on its own; edits in it are left alone.
    bool settingsMode = m_state.runMode == RunMode::Settings;
    if (!settingsMode && !m_window->hasOwnEdits()) m_window->hide();
}

void DesktopShell::placeWindow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QSize screenSize = screen->size();
    QSize windowSize = m_window->frameGeometry().size();
    WindowPlacement placement = PlaceWindow(screenSize.width(), screenSize.height(),
                                            windowSize.width(), windowSize.height());
    m_window->move(placement.left, placement.top);
}

TimerChanges DesktopShell::armTimers() {
    TimerArming arming = ArmTimers(m_state.settings);
    TimerChanges changes;
    changes.check = applyTimer(m_checkTimer, arming.check);
    changes.reminder = applyTimer(m_reminderTimer, arming.reminder);
    return changes;
}

void DesktopShell::onCheckTimer() {
    if (m_ending) return;
    // A tick that finds the worker busy is skipped whole; the next comes one period later.
    auto check = m_services.checkForUpdate;
    m_jobs.start(BackgroundJobs::Kind::UpdateCheck, [this, check] {
        std::expected<bool, AppError> handedOver = check ? check() : false;
        return [this, handedOver] { guarded([&] { afterUpdateCheck(handedOver); }); };
    });
}

void DesktopShell::afterUpdateCheck(const std::expected<bool, AppError>& handedOver) {
    if (!handedOver) {
        MessageBox::critical(dialogParent(), fromUtf8(handedOver.error().message));
        return;
    }
    m_inCheckTick = true;
    if (*handedOver) requestClose();
    // The tick's cycle runs whatever the update check said, also after an accepted close.
    m_sends.launchSendCycle();
    m_inCheckTick = false;
    if (m_ending) endWhenIdle();
}

void DesktopShell::onReminderTimer() {
    LocalDateTime now = m_services.clock->now();
    SendRecord record = m_store.readSendRecord();
    const LiveSettings& settings = m_state.settings;
    if (!ReminderDue(now, settings.reminderTime, record.sentFlag, record.lastSendDate)) return;
    QString text = fromUtf8(settings.reminderMessage);
    if (m_trayAvailable) {
        m_tray.showReminder(text);
        return;
    }
    // No balloon without a tray: the window, which stands in for the tray, carries the reminder.
    SettingsWindow& shown = window();
    shown.showNotice(noTrayNotice() + QStringLiteral("\nВнимание!!! ") +
                     firstCharacters(text, TrayIcon::kBalloonLength));
    if (shown.isMinimized() || !shown.isVisible()) shown.showNormal();
}

void DesktopShell::sendNow() {
    if (m_ending) return;
    m_sends.sendNow();
}

void DesktopShell::showLog() {
    LogWindow& shown = logWindow();
    // A window already open keeps the day it shows; one opened anew starts at today's log.
    if (!shown.isVisible()) shown.showDay(m_services.clock->now().date);
    bringToFront(shown);
}

void DesktopShell::showSettings() {
    // An open window keeps its edits; wherever it is, it comes to the front.
    bringToFront(window());
}

void DesktopShell::showAbout() {
    if (about().isVisible()) return;
    about().exec();
}

void DesktopShell::exitProgram() { requestClose(); }

void DesktopShell::requestClose() {
    if (m_ending) return;
    if (!closeQuery()) return;
    m_ending = true;
    m_checkTimer.stop();
    m_reminderTimer.stop();
    if (m_window) m_window->hide();
    if (m_logWindow) m_logWindow->hide();
    // The icon goes at once; a running pass ends in its own process and the program after it.
    m_tray.hide();
    endWhenIdle();
}

bool DesktopShell::closeQuery() {
    // A window never made holds no edits, so there is nothing to ask.
    if (!m_window) return true;
    return m_window->mayClose();
}

void DesktopShell::endWhenIdle() {
    // Exit during a send cycle ends the program once the cycle has returned (jobsChanged).
    if (m_inCheckTick || m_jobs.busy()) return;
    m_tray.hide();
    emit finished();
}

bool DesktopShell::startSendCycle() {
    if (m_ending) return false;
    return m_sends.launchSendCycle();
}

void DesktopShell::jobsChanged(BackgroundJobs::Kind kind) {
    bool idle = kind == BackgroundJobs::Kind::None;
    if (m_window) m_window->setTestButtonsEnabled(idle);
    // Also after a test that failed without a report.
    if (idle) m_tests.endDisplay();
    if (idle && m_ending) {
        endWhenIdle();
        return;
    }
    if (idle) m_sends.sendIfWaiting();
}

void DesktopShell::settingsFileChanged() {
    if (m_ending) return;
    if (m_window) {
        m_window->fileChangedOutside();
        return;
    }
    // No window, no edits: the file's values are the program's at once.
    auto loaded = m_store.LoadSettings(m_state.settings);
    if (!loaded) {
        MessageBox::critical(dialogParent(), fromUtf8(loaded.error().message));
        return;
    }
    armTimers();
    m_sends.showAlerts();
    showSendImage();
}

void DesktopShell::showSendImage() {
    m_tray.setSendImage(
        AppIcons::imageForDeliveryType(deliveryTypeOf(m_state.settings.deliveryType)));
}

}  // namespace ferrybox
