#include "desktop/desktop_shell.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/arm_timers.h"
#include "app/reminder_due.h"
#include "app/startup_state.h"
#include "app/waiting_files.h"
#include "app/window_placement.h"
#include "app/working_dirs_setup.h"
#include "desktop/about_box.h"
#include "desktop/app_icons.h"
#include "desktop/log_window.h"
#include "desktop/message_box.h"
#include "desktop/run_guarded.h"
#include "desktop/timer_change.h"
#include "platform/clock.h"

namespace ferrybox {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

const QString kEmailTestTitle = QStringLiteral("Проверка почты");
const QString kFtpTestTitle = QStringLiteral("Проверка FTP");
const QString kSendAlreadyRunning = QStringLiteral("Отправка уже выполняется");
// Shown from the start of a pass until its first progress, so the last pass's outcome never
// reads as the state of this one.
const QString kPassStarted = QStringLiteral("Идёт отправка…");

const QString kNoTrayNotice =
    QStringLiteral("Область уведомлений недоступна, поэтому окно остаётся открытым.");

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

// Wherever the window is (hidden, minimised, behind others), it comes to the front.
void bringToFront(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

}  // namespace

DesktopShell::DesktopShell(StartupState& state, DesktopServices services, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_services(std::move(services)),
      m_store(state.programDir / "data.ini"),
      m_alertFile(state.programDir / "data.ini"),
      m_progress(&m_tray),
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
    m_window->ComboBoxTipUploadChange();
    m_window->showFirstTab();
    m_window->setTestButtonsEnabled(!m_jobs.busy());
    if (!m_trayAvailable) {
        // Hidden without a tray icon the program could be reached by nothing at all.
        m_window->keepReachable(true);
        m_window->showNotice(kNoTrayNotice);
    }
}

void DesktopShell::connectWindow() {
    SettingsWindow* window = m_window.get();
    connect(window, &SettingsWindow::sendImageChanged, &m_tray, &TrayIcon::setSendImage);
    connect(window, &SettingsWindow::timersNeedArming, this, [this] {
        armTimers();
        showAlerts();
    });
    connect(window, &SettingsWindow::closeRequested, this,
            [this] { guarded([this] { requestClose(); }); });
    connect(window, &SettingsWindow::emailTestRequested, this, [this] {
        guarded([this] {
            runConnectionTest(m_services.emailTest, TestButton::Email, kEmailTestTitle);
        });
    });
    connect(window, &SettingsWindow::ftpTestRequested, this, [this] {
        guarded([this] { runConnectionTest(m_services.ftpTest, TestButton::Ftp, kFtpTestTitle); });
    });
    connect(window, &SettingsWindow::testCancelRequested, this, [this] { cancelConnectionTest(); });
}

QWidget* DesktopShell::dialogParent() const { return m_window.get(); }

void DesktopShell::guarded(const std::function<void()>& action) {
    runGuarded(dialogParent(), action);
}

void DesktopShell::start(bool trayAvailable) {
    m_trayAvailable = trayAvailable;
    m_tray.setSendImage(AppIcons::imageForDeliveryType(m_state.settings.deliveryType));
    if (m_state.settingsLoaded) armTimers();
    restoreAlerts();
    if (m_trayAvailable) m_tray.show();
    bool showWindow = !m_trayAvailable || m_state.runMode == RunMode::Settings;
    if (showWindow) window().show();
    if (!m_state.error.empty()) MessageBox::critical(dialogParent(), fromUtf8(m_state.error));
    // The resident start-up cycle runs on the worker, so the tray answers from the first moment.
    if (m_state.error.empty() && m_state.runMode == RunMode::Resident) launchSendCycle();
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
    launchSendCycle();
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
    shown.showNotice(kNoTrayNotice + QStringLiteral("\nВнимание!!! ") +
                     firstCharacters(text, TrayIcon::kBalloonLength));
    if (shown.isMinimized() || !shown.isVisible()) shown.showNormal();
}

void DesktopShell::sendNow() {
    if (m_ending) return;
    switch (m_jobs.running()) {
        case BackgroundJobs::Kind::SendCycle:
            // Asked for and not done: the user is told, never left guessing.
            if (m_trayAvailable) {
                m_tray.showNotice(kSendAlreadyRunning);
            } else {
                window().showNotice(kNoTrayNotice + QLatin1Char('\n') + kSendAlreadyRunning);
            }
            return;
        case BackgroundJobs::Kind::None:
            startSendCycle();
            return;
        default:
            m_sendWaiting = true;
            return;
    }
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
    return m_window->FormCloseQuery();
}

void DesktopShell::endWhenIdle() {
    // Exit during a send cycle ends the program once the cycle has returned (jobsChanged).
    if (m_inCheckTick || m_jobs.busy()) return;
    m_tray.hide();
    emit finished();
}

bool DesktopShell::startSendCycle() {
    if (m_ending) return false;
    return launchSendCycle();
}

bool DesktopShell::launchSendCycle() {
    if (m_jobs.busy()) return false;
    if (!ensureWorkingDirs()) return false;
    auto cycle = m_services.sendCycle;
    std::optional<WorkingDirs> dirs = m_state.dirs;
    // The cycle works with the settings as they stand now; later edits reach the next cycle.
    LiveSettings snapshot = m_state.settings;
    ProgressSink* progress = &m_progress;
    m_hintBeforeCycle = m_tray.hint();
    bool started =
        m_jobs.start(BackgroundJobs::Kind::SendCycle, [this, cycle, dirs, snapshot, progress] {
            auto result = cycle(snapshot, dirs, progress);
            return [this, result] { guarded([&] { cycleFinished(result); }); };
        });
    if (started) {
        m_sendWaiting = false;
        m_tray.setHint(kPassStarted);
    }
    return started;
}

bool DesktopShell::ensureWorkingDirs() {
    if (m_state.error.empty()) return true;
    // After a start-up error no cycle runs until the working folders are in place.
    WorkingDirs dirs = WorkingDirsIn(m_state.programDir);
    if (auto made = CreateWorkingDirs(dirs); !made) {
        MessageBox::critical(dialogParent(), fromUtf8(made.error().message));
        return false;
    }
    m_state.dirs = dirs;
    m_state.error.clear();
    return true;
}

void DesktopShell::cycleFinished(const std::expected<CycleResult, AppError>& result) {
    if (!result || result->skipped) {
        // The progress shown meanwhile must not stay as if the cycle were still running.
        m_tray.setHint(m_hintBeforeCycle);
        if (!result) MessageBox::critical(dialogParent(), fromUtf8(result.error().message));
        return;
    }
    recordPass(*result);
    if (!result->unwrittenLog.empty()) showUnwrittenLog(result->unwrittenLog);
    m_tray.setHint(fromUtf8(statusAfter(*result)));
    // The pass has just written today's log.
    if (m_logWindow && m_logWindow->isVisible()) m_logWindow->reload();
}

std::string DesktopShell::statusAfter(const CycleResult& result) const {
    // A stopped pass's reason is what the user must read first.
    if (!result.stopReason.empty() && result.statusText.empty()) return result.stopReason;
    if (!result.stopReason.empty()) return result.statusText;
    bool channelFailing = std::ranges::any_of(ChannelAlerts::kChannels, [this](AlertChannel c) {
        return m_alerts.streak(c).failures > 0;
    });
    if (!channelFailing || !m_state.dirs) return result.statusText;
    // A pass that finds the export folder empty says so, while older files still wait in a
    // queue: what waits is the state that counts.
    std::string waiting = WaitingFilesText(*m_state.dirs);
    return waiting.empty() ? result.statusText : waiting;
}

void DesktopShell::restoreAlerts() {
    m_alerts.restore(m_alertFile.read(AlertChannel::Email), m_alertFile.read(AlertChannel::Ftp),
                     m_state.settings.alertAfter);
    showAlerts();
}

void DesktopShell::recordPass(const CycleResult& result) {
    ChannelAlerts before = m_alerts;
    std::vector<AlertChannel> begun = m_alerts.record(result, m_state.settings.alertAfter);
    // A streak that cannot be kept only fails to outlive a restart; this run still shows it, and
    // an error box at every pass would be worse than the fault.
    (void)m_alertFile.write(before, m_alerts);
    showAlerts();
    if (begun.empty()) return;
    std::string text = m_alerts.noticeText(begun);
    if (m_trayAvailable) {
        m_tray.showAlertNotice(fromUtf8(text));
    } else {
        window().showNotice(kNoTrayNotice + QLatin1Char('\n') + fromUtf8(text));
    }
}

void DesktopShell::showUnwrittenLog(const std::string& unwritten) {
    // A full disk must not make a pass invisible: what the log lacks stays readable in the
    // window, and the tray tells of it at once.
    QString text = fromUtf8(unwritten);
    window().showNotice(m_trayAvailable ? text : kNoTrayNotice + QLatin1Char('\n') + text);
    if (m_trayAvailable) m_tray.showNotice(text.section(QLatin1Char('\n'), 0, 0));
}

void DesktopShell::showAlerts() {
    m_tray.setAlert(fromUtf8(m_alerts.alertText(m_state.settings.alertAfter)));
}

void DesktopShell::runConnectionTest(const DesktopServices::TestFunction& test, TestButton button,
                                     const QString& title) {
    if (!test || m_jobs.busy()) return;
    LiveSettings snapshot = m_state.settings;
    auto stopper = std::make_shared<ProcessStopper>();
    bool started =
        m_jobs.start(BackgroundJobs::Kind::ConnectionTest, [this, test, snapshot, title, stopper] {
            ConnectionTestReport report = test(snapshot, *stopper);
            return [this, report, title, stopper, pinned = snapshot.ftpHostKey] {
                // A cancelled test's result is an end by force: no news.
                if (stopper->stopped()) return endTestDisplay();
                connectionTestFinished(report, title, pinned);
            };
        });
    if (!started) return;
    m_testStopper = stopper;
    // A test can take as long as the server's time-out: the window shows that it works.
    window().showRunningTest(button);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_testShown = true;
}

void DesktopShell::cancelConnectionTest() {
    if (m_testStopper) m_testStopper->stop();
}

void DesktopShell::endTestDisplay() {
    m_testStopper.reset();
    if (!m_testShown) return;
    m_testShown = false;
    QGuiApplication::restoreOverrideCursor();
    if (m_window) m_window->showRunningTest(TestButton::None);
}

void DesktopShell::connectionTestFinished(const ConnectionTestReport& report, const QString& title,
                                          const std::string& pinnedKey) {
    endTestDisplay();
    if (!report.offeredHostKey.empty()) return offerHostKey(report, title, pinnedKey);
    // The title names the test: the window may have been closed while it ran.
    if (report.inErrorBox) {
        MessageBox::critical(dialogParent(), fromUtf8(report.text), title);
    } else {
        MessageBox::information(dialogParent(), fromUtf8(report.text), title);
    }
}

void DesktopShell::offerHostKey(const ConnectionTestReport& report, const QString& title,
                                const std::string& pinnedKey) {
    QString offered = fromUtf8(report.offeredHostKey);
    // A key never seen before is the usual first contact; a key other than the pinned one may
    // be a server that was set up anew, or someone in between, and is said so.
    QString text = pinnedKey.empty() ? QStringLiteral(
                                           "Ключ этого сервера ещё не закреплён в настройках.\n"
                                           "Сервер предъявил ключ:\n%1")
                                           .arg(offered)
                                     : QStringLiteral(
                                           "Сервер предъявил не тот ключ, что закреплён в "
                                           "настройках!\nЗакреплён: %1\nПредъявлен: %2\nЕсли ключ "
                                           "на сервере не меняли, это может быть чужой сервер.")
                                           .arg(fromUtf8(pinnedKey), offered);
    if (MessageBox::askTrustServer(dialogParent(), text, title) != QMessageBox::Yes) return;
    SettingsWindow& shown = window();
    shown.pinFtpHostKey(offered);
    bringToFront(shown);
    // Only now does the test get as far as the login: its result is what the user asked for.
    runConnectionTest(m_services.ftpTest, TestButton::Ftp, title);
}

void DesktopShell::jobsChanged(BackgroundJobs::Kind kind) {
    bool idle = kind == BackgroundJobs::Kind::None;
    if (m_window) m_window->setTestButtonsEnabled(idle);
    // Also after a test that failed without a report.
    if (idle) endTestDisplay();
    if (idle && m_ending) {
        endWhenIdle();
        return;
    }
    if (idle && m_sendWaiting) startSendCycle();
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
    showAlerts();
    m_tray.setSendImage(AppIcons::imageForDeliveryType(m_state.settings.deliveryType));
}

}  // namespace ferrybox
