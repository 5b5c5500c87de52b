// Stands in for a ferrybox build in the replacement test. "wait": runs until it is stopped, like
// the resident program. Without arguments: writes probe-report.txt into its working folder
// (its version, working folder, argument count and inherited descriptors) and ends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "wait") == 0) {
        for (int second = 0; second < 120; ++second) ::sleep(1);
        return 0;
    }
    int inherited = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int descriptor = std::atoi(entry.path().filename().c_str());
        if (descriptor > 2) ++inherited;
    }
    // One descriptor is the listing's own.
    --inherited;
    {
        std::ofstream report("probe-report.tmp", std::ios::trunc);
        report << FERRYBOX_PROBE_VERSION << "\n"
               << std::filesystem::current_path().string() << "\n"
               << argc << "\n"
               << inherited << "\n";
    }
    std::rename("probe-report.tmp", "probe-report.txt");
    return 0;
}
