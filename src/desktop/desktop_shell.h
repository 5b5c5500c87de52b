#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "desktop/background_jobs.h"
#include "desktop/connection_test_runner.h"
#include "desktop/desktop_services.h"
#include "desktop/send_runner.h"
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
// The send cycles with the alerts they raise are SendRunner's, the connection tests
// ConnectionTestRunner's. The live settings are the start-up state's; the window edits them in
// place.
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
    const ChannelAlerts& alerts() const { return m_sends.alerts(); }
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
    // false when no cycle started: the program is ending, another job runs, or the working
    // folders are missing.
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
    ShellAccess access();
    // The tray's Send item shows the delivery type of the settings as they stand.
    void showSendImage();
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
    QTimer m_checkTimer;
    QTimer m_reminderTimer;
    bool m_trayAvailable = false;
    bool m_ending = false;
    // Set while a check tick runs its steps: an accepted close waits for the tick's cycle.
    bool m_inCheckTick = false;
    SendRunner m_sends;
    ConnectionTestRunner m_tests;
    SettingsFileWatcher m_fileWatcher;
    // Last member: it is destroyed first and so waits for a running job while the rest stands.
    BackgroundJobs m_jobs;
};

}  // namespace ferrybox
