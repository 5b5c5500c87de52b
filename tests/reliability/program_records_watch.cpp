/*
 * Compares data.ini and the files in Logs with what the last look found, and returns each
 * difference as a sentence. writeSettings() puts the expected keys in place first. Each check()
 * then leaves the log lines and the seen send date behind as the baseline for the next one.
 * Counting leftovers reads folder names only and does not touch that baseline.
 */
#include "program_records_watch.h"

#include <algorithm>

#include "platform/text_file.h"
#include "settings/ini_file.h"

namespace ferrybox::test {
namespace {

// Matched against the end of a log's last line, leading space included, so whatever stands before
// it on that line is free.
constexpr std::string_view kPassEnd = " Отправка файлов завершена.";

}  // namespace

ProgramRecordsWatch::ProgramRecordsWatch(std::filesystem::path programDir,
                                         std::vector<Key> settings)
    : m_programDir(std::move(programDir)), m_settings(std::move(settings)) {}

void ProgramRecordsWatch::writeSettings() const {
    std::vector<IniValue> values;
    for (const auto& key : m_settings) values.push_back(IniValue{key.section, key.name, key.value});
    auto written = IniFile(m_programDir / "data.ini").write(values);
    if (!written) throw std::runtime_error(written.error().message);
}

std::vector<std::string> ProgramRecordsWatch::check() {
    std::vector<std::string> problems;
    checkSettings(problems);
    checkLogs(problems);
    return problems;
}

void ProgramRecordsWatch::checkSettings(std::vector<std::string>& problems) {
    auto document = IniFile(m_programDir / "data.ini").load();
    if (!document) {
        problems.push_back("data.ini cannot be read: " + document.error().message);
        return;
    }
    for (const auto& key : m_settings) {
        // A missing key compares unequal just as a changed value does, so both are reported as
        // lost.
        if (document->value(key.section, key.name) != key.value)
            problems.push_back("data.ini lost " + key.section + "/" + key.name);
    }
    // Once a pass has recorded the day, every later state of the file still has it.
    bool sendDate =
        document->value("General", "Now").has_value() && document->value("General", "IS") == "1";
    // Tested before the flag is updated, so a file without the date passes until the date has been
    // seen once.
    if (m_sendDateSeen && !sendDate) problems.push_back("data.ini lost General/Now or General/IS");
    m_sendDateSeen = m_sendDateSeen || sendDate;
}

void ProgramRecordsWatch::checkLogs(std::vector<std::string>& problems) {
    std::map<std::string, std::vector<std::string>> logs;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(m_programDir / "Logs", error), end;
         !error && entries != end; entries.increment(error)) {
        auto name = entries->path().filename().string();
        if (name.starts_with('.')) continue;
        auto lines = TextFile::readLines(entries->path());
        if (!lines) {
            problems.push_back("log " + name + " cannot be read: " + lines.error().message);
            // An unreadable log stays out of the new baseline, so one known from before is also
            // reported as gone below.
            continue;
        }
        if (lines->empty() || !lines->back().ends_with(kPassEnd))
            problems.push_back("log " + name + " does not end with a whole pass");
        logs[name] = std::move(*lines);
    }
    for (const auto& [name, before] : m_logs) {
        auto now = logs.find(name);
        // New lines may only follow the old ones: with 5 lines before and 7 now, the first 5 must
        // match. The size is compared first because std::equal would read past the end of a
        // shorter log.
        if (now == logs.end()) {
            problems.push_back("log " + name + " is gone");
        } else if (now->second.size() < before.size() ||
                   !std::equal(before.begin(), before.end(), now->second.begin())) {
            problems.push_back("log " + name + " lost lines it had before");
        }
    }
    // Replaced even after problems, so a lost line is reported once and not at each later check.
    m_logs = std::move(logs);
}

std::size_t ProgramRecordsWatch::writeLeftovers() const {
    std::size_t count = 0;
    for (const auto& folder : {m_programDir, m_programDir / "Logs"}) {
        std::error_code error;
        for (std::filesystem::directory_iterator entries(folder, error), end;
             !error && entries != end; entries.increment(error)) {
            auto name = entries->path().filename().string();
            // AtomicFile's temporary names: "." + the target's name + "." + six characters.
            bool temporary = name.starts_with(".data.ini.") ||
                             (folder.filename() == "Logs" && name.starts_with('.'));
            count += temporary ? 1 : 0;
        }
    }
    return count;
}

}  // namespace ferrybox::test
