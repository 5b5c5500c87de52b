#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace ferrybox::test {

// A program folder holding a copy of the real executable, an export folder beside it and a
// home of its own, started the way cron starts it: no display, one pass, then the end.
class ProgramFolderRun {
public:
    ProgramFolderRun();
    ~ProgramFolderRun();
    ProgramFolderRun(const ProgramFolderRun&) = delete;
    ProgramFolderRun& operator=(const ProgramFolderRun&) = delete;

    const std::filesystem::path& programDir() const { return m_program; }
    const std::filesystem::path& exportDir() const { return m_export; }
    std::filesystem::path queue(const char* name) const { return m_program / name; }

    // Starts one pass; its standard output and error go to errors().
    void start();
    // The exit status once the pass has ended by itself, or nothing while it still runs at
    // the deadline.
    std::optional<int> waitUntil(std::chrono::steady_clock::time_point deadline);
    // Ends the running pass at once; true when it was still running.
    bool kill();
    // Everything the passes wrote to their standard output and error so far.
    std::string errors() const;
    // The lines of every send log in Logs, as text.
    std::vector<std::string> sendLog() const;
    bool running() const { return m_pid > 0; }

private:
    TempDir m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_program;
    std::filesystem::path m_export;
    std::filesystem::path m_runtime;
    pid_t m_pid = -1;
};

}  // namespace ferrybox::test
