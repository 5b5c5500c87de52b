/*
 * Runs a program with one environment variable set, feeds it the input, hands its output to the
 * caller line by line and blocks until it has ended. The order of steps matters: spawn, close the
 * child's ends here, send the input, close it, read to the end of the output, then reap. A
 * stopper, when given, can kill the child from attach until detach.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/posix/descriptor.h"

extern char** environ;

namespace ferrybox {
namespace {

// The error number is a parameter because posix_spawn returns its error instead of setting errno.
PlatformError startError(const std::filesystem::path& executable, int error) {
    return PlatformError{"Не удается запустить " + executable.string() + ": " +
                         std::strerror(error)};
}

// An inherited entry for the variable is dropped, so the child sees a single value. The equals
// sign in the prefix keeps longer names: setting PATH leaves PATHX=1 alone.
std::vector<std::string> environmentWith(const std::string& variable, const std::string& value) {
    std::string prefix = variable + "=";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(prefix)) environment.emplace_back(*entry);
    }
    environment.push_back(prefix + value);
    return environment;
}

// The result points into the strings' own buffers, so texts must outlive it and stay unchanged.
// The closing nullptr marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// The input goes through a socket: a child that ended early gives an error here instead of a
// SIGPIPE for the whole calling program. What the child left unread tells in its exit.
void sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0) return;
        // A send may take only part of the bytes; the rest goes out in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// A read can end in the middle of a line, so the tail waits in pending: "ab\ncd" followed by "e\n"
// gives the lines "ab" and "cde".
void readLines(int output, const ChildProcess::LineHandler& onLine) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            // The view points into pending and is valid only during the call, as the next
            // statement erases the line.
            onLine(std::string_view(pending).substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    // Output that ends without a newline still yields its last line.
    if (!pending.empty()) onLine(pending);
}

ChildProcess::Exit waitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL gives {true, 9}, one that exits with 3 gives {false, 3}.
    if (WIFSIGNALED(status)) return ChildProcess::Exit{true, WTERMSIG(status)};
    return ChildProcess::Exit{false, WEXITSTATUS(status)};
}

}  // namespace

std::expected<ChildProcess::Exit, PlatformError> ChildProcess::run(
    const std::filesystem::path& executable, const std::string& variable, const std::string& value,
    std::string_view input, const LineHandler& onLine, ProcessStopper* stopper) {
    int inputPair[2];
    // Close-on-exec keeps the original descriptors out of the child, while the dup2 copies on 0
    // and 1 stay open there. If the child inherited our end of the input, it would not see the
    // input end when we close ours.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0) {
        return std::unexpected(startError(executable, errno));
    }
    Descriptor inputOurs(inputPair[0]), inputTheirs(inputPair[1]);
    int outputPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0) return std::unexpected(startError(executable, errno));
    Descriptor outputOurs(outputPipe[0]), outputTheirs(outputPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inputTheirs.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputTheirs.get(), STDOUT_FILENO);
    std::vector<std::string> arguments{executable.string()};
    std::vector<std::string> environment = environmentWith(variable, value);
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    pid_t child = 0;
    int spawned =
        ::posix_spawn(&child, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::unexpected(startError(executable, spawned));
    // While this process held the write end of the output pipe, readLines would never reach the
    // end of the output.
    inputTheirs.close();
    outputTheirs.close();
    auto end = [child] { ::kill(child, SIGKILL); };
    // When attach answers false the child is killed at once, but the steps below still run so that
    // it is reaped.
    if (stopper && !stopper->attach(end)) end();

    sendAll(inputOurs.get(), input);
    // This is the end of input for the child; one that reads to the end would otherwise wait
    // forever.
    inputOurs.close();
    readLines(outputOurs.get(), onLine);
    // Until it is reaped the child's id is its own, so a late stop cannot hit another process.
    if (stopper) stopper->detach();
    return waitFor(child);
}

}  // namespace ferrybox
