#include <cstdio>
#include <cstdlib>

#include "app/job_worker.h"
#include "app/one_shot.h"
#include "app/startup_sequence.h"
#include "platform/system_clock.h"
#ifdef FERRYBOX_WITH_DESKTOP
#include "desktop/desktop_program.h"
#endif

#ifdef FERRYBOX_WITH_DESKTOP
namespace {

// cron and ssh sessions have none of these; only the one-shot run works there.
bool displayAvailable() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    using namespace ferrybox;
    // A job the tray program hands over: no start-up sequence, no instance check.
    if (JobWorker::requested()) return JobWorker::runOnStandardStreams();
    StartupState state = RunStartupSequence(StartupEnvironment::detect(argc, argv));
    if (state.error.empty() && state.runMode == RunMode::OneShot) {
        SystemClock clock;
        return RunOneShot(state, clock, stderr);
    }
#ifdef FERRYBOX_WITH_DESKTOP
    if (displayAvailable()) return RunDesktopProgram(argc, argv, state);
#endif
    if (!state.error.empty()) {
        std::fprintf(stderr, "ferrybox: %s\n", state.error.c_str());
        return 1;
    }
    std::fputs("ferrybox: the settings window and the tray need a desktop; without one only the "
               "one-shot run works (a settings file, no /SETUP, started with the system off)\n",
               stderr);
    return 2;
}
