#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "update/update_error.h"

namespace ferrybox {

// The monthly update log Temp/YYYYMM.txt: read whole, extended in memory, written back whole
// (Windows-1251, CR LF after every line).
class UpdateLog {
public:
    static constexpr std::string_view kSeparator = "===============";
    static constexpr std::string_view kChecked = " Checked update programm ";
    static constexpr std::string_view kNoNewVersion = " No new version ";
    static constexpr std::string_view kGetNewVersion = " Get new version";
    static constexpr std::string_view kOkNewVersion = " OK new version";
    static constexpr std::string_view kErrorGetNewVersion = " error get new version";
    static constexpr std::string_view kFromPackage =
        " Программа установлена из пакета: обновления приходят вместе с пакетом";

    // Loads the log of the clock's current month; a missing file is an empty log.
    static std::expected<UpdateLog, UpdateError> open(const std::filesystem::path& tempDir,
                                                      const Clock& clock);

    static std::filesystem::path pathFor(const std::filesystem::path& tempDir,
                                         const CivilDate& date);
    // "YY.MM.DD HH:MM " with its trailing blank.
    static std::string stamp(const LocalDateTime& time);

    void addSeparator();
    // The message after a stamp of the moment it is added.
    void add(std::string_view message);
    // Replaces the file; Temp is created first when no download has made it yet.
    std::expected<void, UpdateError> save() const;

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    UpdateLog(std::filesystem::path path, const Clock& clock, std::vector<std::string> lines);

    std::filesystem::path m_path;
    const Clock* m_clock;
    std::vector<std::string> m_lines;
};

}  // namespace ferrybox
