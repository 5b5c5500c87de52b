/*
 * Gathers the start-up facts in one pass. The executable's path comes first because the program
 * folder is located from it.
 */
#include "app/startup_environment.h"

#include "platform/environment.h"
#include "platform/instance_lock_file.h"
#include "platform/path_text.h"
#include "platform/program_folder.h"

namespace ferrybox {

StartupEnvironment StartupEnvironment::detect(int argc, char** argv) {
    Environment environment = Environment::system();
    StartupEnvironment detected;
    detected.executable = ProgramFolder::executablePath();
    // When the system gives no path, the command's own name is made absolute against the current
    // directory. On failure the error-code overload returns an empty path instead of throwing.
    if (detected.executable.empty() && argc > 0) {
        std::error_code error;
        detected.executable = std::filesystem::absolute(PathText::fromText(argv[0]), error);
    }
    detected.programDir = ProgramFolder::locate(detected.executable, environment);
    for (int i = 1; i < argc; ++i) detected.arguments.emplace_back(argv[i]);
    detected.shellFolders = ShellFolders::locate(environment);
    detected.instanceLockFile = InstanceLockFile::locate("Duzozarerad", environment);
    return detected;
}

}  // namespace ferrybox
