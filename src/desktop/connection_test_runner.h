#pragma once

#include <QString>
#include <memory>
#include <string>

#include "desktop/desktop_services.h"
#include "desktop/settings_window.h"
#include "desktop/shell_access.h"

namespace ferrybox {

class BackgroundJobs;

// The settings window's e-mail and FTP tests: each runs as a job of its own with the settings
// as they stand, shows that it runs until it ends or is cancelled, and ends in a box with its
// result, or with the question whether to pin the key the SFTP server showed.
class ConnectionTestRunner {
public:
    ConnectionTestRunner(BackgroundJobs& jobs, const LiveSettings& settings,
                         const DesktopServices& services, ShellAccess access);

    void testEmail();
    void testFtp();
    // Cancel: the test's process ends, and its result is shown to nobody.
    void cancel();
    // The worker is free: a test that ended without a report no longer shows as running.
    void endDisplay();

private:
    void run(const DesktopServices::TestFunction& test, TestButton button, const QString& title);
    void finished(const ConnectionTestReport& report, const QString& title,
                  const std::string& pinnedKey);
    // The FTP test met an unpinned or another server key: Yes pins it in the window and tests
    // again with it, No leaves the settings as they are.
    void offerHostKey(const ConnectionTestReport& report, const QString& title,
                      const std::string& pinnedKey);

    BackgroundJobs& m_jobs;
    const LiveSettings& m_settings;
    const DesktopServices& m_services;
    ShellAccess m_access;
    // The window shows a running test (button text, busy cursor).
    bool m_shown = false;
    // Ends the running test's process; shared with the worker that waits for it.
    std::shared_ptr<ProcessStopper> m_stopper;
};

}  // namespace ferrybox
