/*
 * Starts a program by fork and execve with its output going to files, and can also run one to its
 * end and read those files back. startProgram leaves the child for its caller to wait for;
 * runProgram does that wait itself and turns the result into a ProgramOutput.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/temp_dir.h"

namespace ferrybox::test {
namespace {

// execve wants arrays ended by a null pointer. The pointers lead into texts, which must outlive
// them and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

pid_t startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment,
                   const std::filesystem::path& outputFile,
                   const std::filesystem::path& errorsFile) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment;
    auto rawArgv = pointers(argv);
    auto rawEnvp = pointers(envp);
    pid_t child = ::fork();
    if (child != 0) return child;
    // With O_APPEND the two streams do not overwrite each other when both paths name the same
    // file.
    int output = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    int errors = ::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // A child that cannot open its files or execute the program ends with 127, so runProgram then
    // reports 127 and not -1.
    if (output < 0 || errors < 0) ::_exit(127);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::execve(program.c_str(), rawArgv.data(), rawEnvp.data());
    ::_exit(127);
}

ProgramOutput runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& captureDir) {
    auto outputFile = captureDir / "stdout.txt";
    auto errorsFile = captureDir / "stderr.txt";
    // startProgram appends, so the output of an earlier run would otherwise stay in front of this
    // one's.
    std::filesystem::remove(outputFile);
    std::filesystem::remove(errorsFile);
    pid_t child = startProgram(program, arguments, environment, outputFile, errorsFile);
    if (child < 0) return ProgramOutput{};
    int status = 0;
    // A signal may interrupt the wait, which is then taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ProgramOutput result;
    // A program ended by a signal has no exit status of its own and gives -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::filesystem::exists(outputFile)) result.out = readFile(outputFile);
    if (std::filesystem::exists(errorsFile)) result.errors = readFile(errorsFile);
    return result;
}

}  // namespace ferrybox::test
