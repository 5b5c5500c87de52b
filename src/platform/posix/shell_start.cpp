#include "platform/shell_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

extern char** environ;

namespace ferrybox {
namespace {

// What a child sends back when it cannot run the script: the step and its errno.
enum Step : int { kChangeFolder, kExec, kFork };
struct Failure {
    int step = 0;
    int code = 0;
};

// Runs in the forked child, so only async-signal-safe calls.
[[noreturn]] void execScript(char* const* argv, const char* workDir, int nullDevice,
                             int errorPipe) {
    Failure failure;
    if (::chdir(workDir) != 0) {
        failure = {kChangeFolder, errno};
    } else {
        ::dup2(nullDevice, 0);
        ::dup2(nullDevice, 1);
        ::dup2(nullDevice, 2);
        // Every other descriptor closes at exec; the error pipe stays open until then.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int descriptor = 3; descriptor < 65536; ++descriptor)
                if (descriptor != errorPipe) ::close(descriptor);
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &defaults, nullptr);
        ::sigaction(SIGCHLD, &defaults, nullptr);
        ::sigaction(SIGHUP, &defaults, nullptr);
        ::execve(argv[0], argv, environ);
        failure = {kExec, errno};
    }
    [[maybe_unused]] auto written = ::write(errorPipe, &failure, sizeof failure);
    ::_exit(127);
}

}  // namespace

std::expected<void, PlatformError> ShellStart::hidden(const std::filesystem::path& script,
                                                      const std::filesystem::path& workDir) {
    std::string shell = "/bin/sh";
    std::string scriptPath = script.string();
    std::string folder = workDir.string();
    char* argv[] = {shell.data(), scriptPath.data(), nullptr};

    auto failed = [&](const std::string& what, int code) {
        return std::unexpected(PlatformError{"Не удается запустить сценарий " + scriptPath + ": " +
                                             what + ": " + std::strerror(code)});
    };
    int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullDevice < 0) return failed("/dev/null", errno);
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        int code = errno;
        ::close(nullDevice);
        return failed("pipe", code);
    }

    pid_t child = ::fork();
    if (child == 0) {
        // A new session and a second fork: the script is nobody's child in the program and no
        // terminal or session end reaches it.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) execScript(argv, folder.c_str(), nullDevice, errorPipe[1]);
        if (grandchild < 0) {
            Failure failure{kFork, errno};
            [[maybe_unused]] auto written = ::write(errorPipe[1], &failure, sizeof failure);
        }
        ::_exit(0);
    }
    int forkError = errno;
    ::close(errorPipe[1]);
    ::close(nullDevice);
    if (child < 0) {
        ::close(errorPipe[0]);
        return failed("fork", forkError);
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }

    // The pipe reaches end of file when the script's exec succeeded; a failure sends its step.
    Failure failure;
    ssize_t got = 0;
    do {
        got = ::read(errorPipe[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (got <= 0) return {};
    switch (failure.step) {
        case kChangeFolder:
            return failed("нет доступа к папке " + folder, failure.code);
        case kFork:
            return failed("fork", failure.code);
        default:
            return failed("exec /bin/sh", failure.code);
    }
}

}  // namespace ferrybox
