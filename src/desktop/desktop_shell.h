#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/channel_alert_file.h"
#include "app/channel_alerts.h"
#include "desktop/background_jobs.h"
#include "desktop/desktop_services.h"
#include "desktop/hint_progress.h"
#include "desktop/settings_file_watcher.h"
#include "desktop/settings_window.h"
#include "desktop/timer_change.h"
#include "desktop/tray_icon.h"
#include "settings/settings_store.h"

namespace ferrybox {

class AboutBox;
class LogWindow;
struct StartupState;

// The resident program: the settings window, the tray icon and its menu, the check timer and
// the reminder, and the background worker for send cycles, update checks and connection tests.
// The live settings are the start-up state's; the window edits them in place.
class DesktopShell : public QObject {
    Q_OBJECT
public:
    DesktopShell(StartupState& state, DesktopServices services, QObject* parent = nullptr);
    ~DesktopShell() override;

    // The start-up steps that need the screen: placement, tabs, the tray, the window shown or
    // hidden by the run mode, the start-up error box.
    void start(bool trayAvailable);
    // A notification area appeared after a start without one (a session whose panel starts
    // after its autostart programs): the icon goes there and the window goes back to the run
    // mode's state.
    void trayBecameAvailable();
    bool trayAvailable() const { return m_trayAvailable; }

    // The window and the About box are made the first time anything needs them: a resident
    // program that is never opened keeps neither in memory.
    SettingsWindow& window();
    bool windowMade() const { return m_window != nullptr; }
    TrayIcon& tray() { return m_tray; }
    AboutBox& about();
    // The send log's window, made the first time it is asked for.
    LogWindow& logWindow();
    bool logWindowMade() const { return m_logWindow != nullptr; }
    const ChannelAlerts& alerts() const { return m_alerts; }
    QTimer& checkTimer() { return m_checkTimer; }
    QTimer& reminderTimer() { return m_reminderTimer; }
    BackgroundJobs& jobs() { return m_jobs; }
    SettingsFileWatcher& fileWatcher() { return m_fileWatcher; }
    bool ending() const { return m_ending; }

    // Applies the timer rules to the two timers; an unchanged timer keeps its running period.
    TimerChanges armTimers();
    void onCheckTimer();
    void onReminderTimer();
    void sendNow();
    // Log: the send log's window, today's log when it was closed, brought to the front.
    void showLog();
    void showSettings();
    void showAbout();
    void exitProgram();
    // The one way to end the program: the close query first, then the end once no job runs.
    void requestClose();
    // false when skipped (another job runs) or refused (no working folders).
    bool startSendCycle();

signals:
    // The program ends now; the event loop should stop.
    void finished();

private:
    void connectParts();
    void makeWindow();
    void connectWindow();
    void placeWindow();
    // The window when it has been made, for message boxes; nullptr before.
    QWidget* dialogParent() const;
    void afterUpdateCheck(const std::expected<bool, AppError>& handedOver);
    bool launchSendCycle();
    bool ensureWorkingDirs();
    void cycleFinished(const std::expected<CycleResult, AppError>& result);
    void restoreAlerts();
    void recordPass(const CycleResult& result);
    // The status line of the hint after a pass: during a channel's failure streak, how many
    // files wait per channel.
    std::string statusAfter(const CycleResult& result) const;
    // The mark and the hint follow the streaks and the setting as they stand.
    // The send log could not be written: its reason and the lines it lacks.
    void showUnwrittenLog(const std::string& unwritten);
    void showAlerts();
    void runConnectionTest(const DesktopServices::TestFunction& test, TestButton button,
                           const QString& title);
    // Cancel: the test's process ends, and its result is shown to nobody.
    void cancelConnectionTest();
    void connectionTestFinished(const ConnectionTestReport& report, const QString& title,
                                const std::string& pinnedKey);
    // The FTP test met an unpinned or another server key: Yes pins it in the window and tests
    // again with it, No leaves the settings as they are.
    void offerHostKey(const ConnectionTestReport& report, const QString& title,
                      const std::string& pinnedKey);
    void endTestDisplay();
    void settingsFileChanged();
    void jobsChanged(BackgroundJobs::Kind kind);
    bool closeQuery();
    void endWhenIdle();
    void guarded(const std::function<void()>& action);

    StartupState& m_state;
    DesktopServices m_services;
    SettingsStore m_store;
    TrayIcon m_tray;
    std::unique_ptr<SettingsWindow> m_window;
    std::unique_ptr<AboutBox> m_about;
    std::unique_ptr<LogWindow> m_logWindow;
    ChannelAlerts m_alerts;
    ChannelAlertFile m_alertFile;
    QTimer m_checkTimer;
    QTimer m_reminderTimer;
    HintProgress m_progress;
    // The hint a running cycle's progress replaced; it comes back when the cycle fails.
    QString m_hintBeforeCycle;
    bool m_trayAvailable = false;
    bool m_ending = false;
    // Set while a check tick runs its steps: an accepted close waits for the tick's cycle.
    bool m_inCheckTick = false;
    // A Send asked for while an update check or a connection test ran: it runs after them.
    bool m_sendWaiting = false;
    // The window shows a running connection test (button text, busy cursor).
    bool m_testShown = false;
    // Ends the running connection test's process; shared with the worker that waits for it.
    std::shared_ptr<ProcessStopper> m_testStopper;
    SettingsFileWatcher m_fileWatcher;
    // Last member: it is destroyed first and so waits for a running job while the rest stands.
    BackgroundJobs m_jobs;
};

}  // namespace ferrybox
