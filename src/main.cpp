/*
 * Decides what one start of the program does and turns the outcome into the exit status. A job
 * worker request is served first; then the command line is parsed, and actions other than a run
 * are answered at once. For a run, the state from the start-up sequence and the presence of a
 * desktop choose between a one-shot pass, the desktop program and a message on the standard error.
 * The later tests rely on the earlier branches having returned.
 */
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/job_worker.h"
#include "app/one_shot.h"
#include "app/startup_error_report.h"
#include "app/startup_sequence.h"
#include "app/usage_text.h"
#include "platform/console_output.h"
#include "platform/environment.h"
#include "platform/interactive_desktop.h"
#include "platform/program_folder.h"
#include "platform/system_clock.h"
#include "settings/password_codec.h"
#if defined(FERRYBOX_DESKTOP_MODULE)
#include "app/desktop_module.h"
#elif defined(FERRYBOX_WITH_DESKTOP)
#include "desktop/desktop_program.h"
#endif

namespace {

#if defined(FERRYBOX_WITH_DESKTOP) || defined(FERRYBOX_DESKTOP_MODULE)
// Without one only the one-shot run works.
bool displayAvailable() { return ferrybox::InteractiveDesktop::present(); }
#else
// A build without the desktop part answers like a machine without a display, so main needs no
// separate path for it.
bool displayAvailable() { return false; }
#endif

// Help and version are answered before the start-up sequence: they touch no file.
int answerWithoutStarting(const ferrybox::CommandLine& command) {
    using namespace ferrybox;
    switch (command.action()) {
        case CommandLine::Action::Help:
            std::fputs(UsageText(ProgramFolder::choose(ProgramFolder::executablePath(),
                                                       Environment::system()))
                           .c_str(),
                       stdout);
            return ExitStatus::kOk;
        case CommandLine::Action::Version:
            std::fputs(VersionLine().c_str(), stdout);
            return ExitStatus::kOk;
        case CommandLine::Action::EncodePassword: {
            // For an administrator who writes data.ini before the first start.
            auto password = ConsoleOutput::readSecretLine();
            // This tests whether a line was there at all, not whether it is empty.
            if (!password) {
                std::fputs("ferrybox: no password on the standard input\n", stderr);
                return ExitStatus::kUsage;
            }
            std::fprintf(stdout, "%s\n", PasswordCodec().encode(*password).c_str());
            return ExitStatus::kOk;
        }
        case CommandLine::Action::UnknownOption:
            std::fprintf(stderr, "ferrybox: unknown option %s\n\n",
                         command.unknownOption().c_str());
            // The usage text goes to the standard error here, so a script that reads the standard
            // output does not take it for a result.
            std::fputs(UsageText(ProgramFolder::choose(ProgramFolder::executablePath(),
                                                       Environment::system()))
                           .c_str(),
                       stderr);
            return ExitStatus::kUsage;
        case CommandLine::Action::Run:
            break;
    }
    // main does not call this for Run, so arriving here counts as a fault.
    return ExitStatus::kFault;
}

#if defined(FERRYBOX_DESKTOP_MODULE)
// The GUI libraries come with the module, so only a start that shows the desktop loads them.
int ShowDesktop(int argc, char** argv, ferrybox::StartupState& state) {
    using namespace ferrybox;
    // The result holds either the module's entry function or the reason why it could not be
    // loaded.
    auto run = DesktopModule::load(ProgramFolder::executablePath());
    if (!run) {
        std::fprintf(stderr, "ferrybox: %s\n", run.error().message.c_str());
        return ExitStatus::kFault;
    }
    return (*run)(argc, argv, state);
}
#elif defined(FERRYBOX_WITH_DESKTOP)
int ShowDesktop(int argc, char** argv, ferrybox::StartupState& state) {
    return ferrybox::RunDesktopProgram(argc, argv, state);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    using namespace ferrybox;
    // A job the tray program hands over: no start-up sequence, no instance check.
    if (JobWorker::requested()) return JobWorker::runOnStandardStreams();

    CommandLine command = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    // Attaching has to come before anything is printed. For a run that is not verbose, main
    // attaches only on the failing paths below.
    if (command.action() != CommandLine::Action::Run || command.verbose()) {
        ConsoleOutput::attachToParent();
    }
    if (command.action() != CommandLine::Action::Run) return answerWithoutStarting(command);
    // The start-up sequence sees the arguments without the options.
    std::vector<char*> startupArgv{argv[0]};
    // The pushed pointers borrow the characters of these strings, so the strings must stay alive
    // until the start-up sequence has read them.
    for (const auto& argument : command.startupArguments()) {
        startupArgv.push_back(const_cast<char*>(argument.c_str()));
    }
    // Unlike argv, the vector has no closing null pointer; the count is its only bound.
    StartupState state = RunStartupSequence(
        StartupEnvironment::detect(static_cast<int>(startupArgv.size()), startupArgv.data()));

    bool desktop = displayAvailable();
    // With a desktop, a start-up error is not reported here: it skips both run mode branches and
    // reaches ShowDesktop inside the state.
    if (!state.error.empty() && !desktop) {
        ConsoleOutput::attachToParent();
        return ReportUnseenStartupError(state, SystemClock(), stderr);
    }
    if (state.error.empty() && state.runMode == RunMode::Resident && !desktop) {
        // A cron job keeps sending after the user ticks "start with the system".
        std::fputs(
            "ferrybox: no desktop to stay on, so this start stayed in one-shot mode: one "
            "pass, then exit\n",
            stderr);
        // The changed mode makes the next test take this start, instead of letting it fall through
        // to the message at the end.
        state.runMode = RunMode::OneShot;
    }
    if (state.error.empty() && state.runMode == RunMode::OneShot) {
        SystemClock clock;
        return RunOneShot(state, clock, stderr, command.verbose());
    }
#if defined(FERRYBOX_WITH_DESKTOP) || defined(FERRYBOX_DESKTOP_MODULE)
    // The desktop program gets the full argument list, not the shortened one. It is reached after
    // a start-up error too, or in a mode other than one-shot.
    if (desktop) return ShowDesktop(argc, argv, state);
#endif
    // What is left here has no desktop, no start-up error, and a mode that is neither Resident nor
    // OneShot.
    ConsoleOutput::attachToParent();
    std::fputs(
        "ferrybox: the settings window needs a desktop; without one only the one-shot "
        "run works (a settings file and no /SETUP)\n",
        stderr);
    return ExitStatus::kNoDesktop;
}
