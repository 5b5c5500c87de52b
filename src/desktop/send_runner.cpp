#include "desktop/send_runner.h"

#include <algorithm>

#include "app/startup_state.h"
#include "app/waiting_files.h"
#include "app/working_dirs_setup.h"
#include "desktop/background_jobs.h"
#include "desktop/message_box.h"
#include "desktop/run_guarded.h"
#include "desktop/settings_window.h"
#include "desktop/tray_icon.h"

namespace ferrybox {
namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

const QString kSendAlreadyRunning = QStringLiteral("Отправка уже выполняется");
// Shown from the start of a pass until its first progress, so the last pass's outcome never
// reads as the state of this one.
const QString kPassStarted = QStringLiteral("Идёт отправка…");

}  // namespace

SendRunner::SendRunner(StartupState& state, const DesktopServices& services, BackgroundJobs& jobs,
                       TrayIcon& tray, ShellAccess access)
    : m_state(state),
      m_services(services),
      m_jobs(jobs),
      m_tray(tray),
      m_access(std::move(access)),
      m_alertFile(state.programDir / "data.ini"),
      m_progress(&tray) {}

void SendRunner::sendNow() {
    switch (m_jobs.running()) {
        case BackgroundJobs::Kind::SendCycle:
            // Asked for and not done: the user is told, never left guessing.
            if (m_access.trayAvailable()) {
                m_tray.showNotice(kSendAlreadyRunning);
            } else {
                m_access.window().showNotice(noTrayNotice() + QLatin1Char('\n') +
                                             kSendAlreadyRunning);
            }
            return;
        case BackgroundJobs::Kind::None:
            launchSendCycle();
            return;
        default:
            m_sendWaiting = true;
            return;
    }
}

void SendRunner::sendIfWaiting() {
    if (m_sendWaiting) launchSendCycle();
}

bool SendRunner::launchSendCycle() {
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
            return [this, result] {
                runGuarded(m_access.dialogParent(), [&] { cycleFinished(result); });
            };
        });
    if (started) {
        m_sendWaiting = false;
        m_tray.setHint(kPassStarted);
    }
    return started;
}

bool SendRunner::ensureWorkingDirs() {
    if (m_state.error.empty()) return true;
    // After a start-up error no cycle runs until the working folders are in place.
    WorkingDirs dirs = WorkingDirsIn(m_state.programDir);
    if (auto made = CreateWorkingDirs(dirs); !made) {
        MessageBox::critical(m_access.dialogParent(), fromUtf8(made.error().message));
        return false;
    }
    m_state.dirs = dirs;
    m_state.error.clear();
    return true;
}

void SendRunner::cycleFinished(const std::expected<CycleResult, AppError>& result) {
    if (!result) {
        // The progress shown meanwhile must not stay as if the cycle were still running.
        m_tray.setHint(m_hintBeforeCycle);
        MessageBox::critical(m_access.dialogParent(), fromUtf8(result.error().message));
        return;
    }
    recordPass(*result);
    if (!result->unwrittenLog.empty()) showUnwrittenLog(result->unwrittenLog);
    m_tray.setHint(fromUtf8(statusAfter(*result)));
    emit logWritten();
}

std::string SendRunner::statusAfter(const CycleResult& result) const {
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

void SendRunner::restoreAlerts() {
    m_alerts.restore(m_alertFile.read(AlertChannel::Email), m_alertFile.read(AlertChannel::Ftp),
                     m_state.settings.alertAfter);
    showAlerts();
}

void SendRunner::recordPass(const CycleResult& result) {
    ChannelAlerts before = m_alerts;
    std::vector<AlertChannel> begun = m_alerts.record(result, m_state.settings.alertAfter);
    // A streak that cannot be kept only fails to outlive a restart; this run still shows it, and
    // an error box at every pass would be worse than the fault.
    (void)m_alertFile.write(before, m_alerts);
    showAlerts();
    if (begun.empty()) return;
    std::string text = m_alerts.noticeText(begun);
    if (m_access.trayAvailable()) {
        m_tray.showAlertNotice(fromUtf8(text));
    } else {
        m_access.window().showNotice(noTrayNotice() + QLatin1Char('\n') + fromUtf8(text));
    }
}

void SendRunner::showUnwrittenLog(const std::string& unwritten) {
    // A full disk must not make a pass invisible: what the log lacks stays readable in the
    // window, and the tray tells of it at once.
    QString text = fromUtf8(unwritten);
    bool tray = m_access.trayAvailable();
    m_access.window().showNotice(tray ? text : noTrayNotice() + QLatin1Char('\n') + text);
    if (tray) m_tray.showNotice(text.section(QLatin1Char('\n'), 0, 0));
}

void SendRunner::showAlerts() {
    m_tray.setAlert(fromUtf8(m_alerts.alertText(m_state.settings.alertAfter)));
}

}  // namespace ferrybox
