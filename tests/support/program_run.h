#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ferrybox::test {

// Starts program with exactly these arguments and this environment (nothing of the test's own
// is inherited), its standard output and error appended to the given files, which may be the
// same one. The process id; -1 when it cannot be started.
pid_t startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment,
                   const std::filesystem::path& outputFile,
                   const std::filesystem::path& errorsFile);

struct ProgramOutput {
    // -1 when the program could not be started or did not exit by itself.
    int exitStatus = -1;
    std::string out;
    std::string errors;
};

// startProgram run to its end, its output caught afresh in stdout.txt and stderr.txt under
// captureDir.
ProgramOutput runProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         const std::filesystem::path& captureDir);

}  // namespace ferrybox::test
