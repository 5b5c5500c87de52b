#include "desktop/desktop_program.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/cycle_runner.h"
#include "app/startup_state.h"
#include "build_config.h"
#include "desktop/app_icons.h"
#include "desktop/desktop_shell.h"
#include "platform/program_folder.h"
#include "platform/system_clock.h"
#include "settings/password_codec.h"
#include "transfer/email/email_connection_test.h"
#include "transfer/ftp/ftp_connection_test.h"
#include "update/self_update.h"

namespace ferrybox {
namespace {

// Two minutes, once a second.
constexpr int kTrayLookMs = 1000;
constexpr int kTrayLooks = 120;

ConnectionTestReport emailTest(const LiveSettings& settings) {
    auto outcome = EmailConnectionTest(settings, PasswordCodec{}).run();
    if (!outcome) return ConnectionTestReport{outcome.error().message, true};
    bool failed = outcome->kind == EmailTestOutcome::Kind::Failed;
    return ConnectionTestReport{outcome->text, failed};
}

ConnectionTestReport ftpTest(const LiveSettings& settings) {
    auto text = FtpConnectionTest(settings, PasswordCodec{}).run();
    if (!text) return ConnectionTestReport{text.error().message, true};
    // Passed or failed, the FTP test answers in a plain box.
    return ConnectionTestReport{*text, false};
}

}  // namespace

int RunDesktopProgram(int argc, char** argv, StartupState& state) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(build::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(build::kVersion));
    QApplication::setWindowIcon(AppIcons::programIcon());
    // Hiding the settings window, or closing the About box, must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemClock clock;
    CycleRunner runner(state.programDir, clock);
    DesktopServices services;
    services.clock = &clock;
    services.sendCycle = [&runner](const LiveSettings& settings,
                                   const std::optional<WorkingDirs>& dirs, ProgressSink* progress) {
        return runner.run(settings, dirs, progress);
    };
    // The check runs on the worker thread, one job at a time, so it never overlaps a cycle.
    services.checkForUpdate = SelfUpdate::checkFunction(
        UpdateConfig::forThisBuild(state.programDir, ProgramFolder::executablePath()), clock);
    services.emailTest = emailTest;
    services.ftpTest = ftpTest;

    DesktopShell shell(state, std::move(services));
    QObject::connect(&shell, &DesktopShell::finished, &application, [] { QApplication::exit(0); });
    shell.start(QSystemTrayIcon::isSystemTrayAvailable());
    if (shell.ending()) return 0;
    // The panel may come up after the program (autostart at log-in): look for it a while.
    QTimer trayWatch;
    int looksLeft = kTrayLooks;
    QObject::connect(&trayWatch, &QTimer::timeout, &shell, [&] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) shell.trayBecameAvailable();
        if (shell.trayAvailable() || --looksLeft <= 0) trayWatch.stop();
    });
    if (!shell.trayAvailable()) trayWatch.start(kTrayLookMs);
    return QApplication::exec();
}

}  // namespace ferrybox
