#include "desktop/desktop_program.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

#include "app/job_process.h"
#include "app/startup_state.h"
#include "build_config.h"
#include "desktop/app_icons.h"
#include "desktop/desktop_shell.h"
#include "desktop/qt_translation.h"
#include "platform/program_folder.h"
#include "platform/system_clock.h"

namespace ferrybox {
namespace {

// Two minutes, once a second.
constexpr int kTrayLookMs = 1000;
constexpr int kTrayLooks = 120;

}  // namespace

int RunDesktopProgram(int argc, char** argv, StartupState& state) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(build::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(build::kVersion));
    QApplication::setWindowIcon(AppIcons::programIcon());
    // Hiding the settings window, or closing the About box, must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator qtTexts;
    InstallQtTranslation(qtTexts);

    SystemClock clock;
    // Every network job runs in a process of its own that ends with the job, so the resident
    // program never loads the network libraries; the worker thread waits for it.
    JobProcess jobs(ProgramFolder::executablePath(), state.programDir);
    DesktopServices services;
    services.clock = &clock;
    services.sendCycle = [&jobs](const LiveSettings& settings,
                                 const std::optional<WorkingDirs>& dirs, ProgressSink* progress) {
        return jobs.sendCycle(settings, dirs, progress);
    };
    services.checkForUpdate = [&jobs] { return jobs.checkForUpdate(); };
    services.emailTest = [&jobs](const LiveSettings& settings, ProcessStopper& stopper) {
        return jobs.emailTest(settings, &stopper);
    };
    services.ftpTest = [&jobs](const LiveSettings& settings, ProcessStopper& stopper) {
        return jobs.ftpTest(settings, &stopper);
    };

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
