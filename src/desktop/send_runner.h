#pragma once

#include <QObject>
#include <QString>
#include <expected>
#include <string>

#include "app/channel_alert_file.h"
#include "app/channel_alerts.h"
#include "desktop/desktop_services.h"
#include "desktop/hint_progress.h"
#include "desktop/shell_access.h"

namespace ferrybox {

class BackgroundJobs;
class TrayIcon;
struct StartupState;

// The send cycles of the resident program and what they come to: each runs on the worker with
// the settings as they stand, its progress and then its outcome are the tray's hint, and the
// channels' failure streaks are the tray's mark and a notice when one begins.
class SendRunner : public QObject {
    Q_OBJECT
public:
    SendRunner(StartupState& state, const DesktopServices& services, BackgroundJobs& jobs,
               TrayIcon& tray, ShellAccess access);

    const ChannelAlerts& alerts() const { return m_alerts; }
    // Send: while a cycle runs the user is told so; while another job runs it waits for it.
    void sendNow();
    // false when no cycle started: another job runs, or the working folders are missing.
    bool launchSendCycle();
    // The worker is free: a Send asked for meanwhile runs now.
    void sendIfWaiting();
    // The streaks as the last run of the program left them.
    void restoreAlerts();
    // The mark and the hint follow the streaks and the setting as they stand.
    void showAlerts();

signals:
    // A pass has just written today's send log.
    void logWritten();

private:
    bool ensureWorkingDirs();
    void cycleFinished(const std::expected<CycleResult, AppError>& result);
    void recordPass(const CycleResult& result);
    // The status line of the hint after a pass: during a channel's failure streak, how many
    // files wait per channel.
    std::string statusAfter(const CycleResult& result) const;
    // The send log could not be written: its reason and the lines it lacks.
    void showUnwrittenLog(const std::string& unwritten);

    StartupState& m_state;
    const DesktopServices& m_services;
    BackgroundJobs& m_jobs;
    TrayIcon& m_tray;
    ShellAccess m_access;
    ChannelAlerts m_alerts;
    ChannelAlertFile m_alertFile;
    HintProgress m_progress;
    // The hint a running cycle's progress replaced; it comes back when the cycle fails.
    QString m_hintBeforeCycle;
    // A Send asked for while an update check or a connection test ran: it runs after them.
    bool m_sendWaiting = false;
};

}  // namespace ferrybox
