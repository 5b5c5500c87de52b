/*
 * Holds a month's log in memory between open and save; added lines reach the disk only through
 * save. The path is fixed at open, so a check that runs past the end of a month still writes to
 * the file it began with, while each message is stamped with the current time.
 */
#include "update/update_log.h"

#include <cstdio>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace ferrybox {

UpdateLog::UpdateLog(std::filesystem::path path, const Clock& clock, std::vector<std::string> lines)
    : m_path(std::move(path)), m_clock(&clock), m_lines(std::move(lines)) {}

std::expected<UpdateLog, UpdateError> UpdateLog::open(const std::filesystem::path& tempDir,
                                                      const Clock& clock) {
    auto path = pathFor(tempDir, clock.now().date);
    auto loaded = TextFile::readLines(path);
    if (!loaded)
        return std::unexpected(UpdateError{UpdateError::Kind::File, loaded.error().message});
    return UpdateLog(std::move(path), clock, std::move(*loaded));
}

std::filesystem::path UpdateLog::pathFor(const std::filesystem::path& tempDir,
                                         const CivilDate& date) {
    char name[32];
    // March 2025 gives 202503.txt.
    std::snprintf(name, sizeof name, "%04d%02d.txt", date.year, date.month);
    return tempDir / PathText::fromText(name);
}

std::string UpdateLog::stamp(const LocalDateTime& time) {
    char text[32];
    // The year leads, cut to two digits: 7 March 2025 at 09:05 gives "25.03.07 09:05 ".
    std::snprintf(text, sizeof text, "%02d.%02d.%02d %02d:%02d ", time.date.year % 100,
                  time.date.month, time.date.day, time.time.hour, time.time.minute);
    return text;
}

void UpdateLog::addSeparator() { m_lines.emplace_back(kSeparator); }

void UpdateLog::add(std::string_view message) {
    m_lines.push_back(stamp(m_clock->now()) + std::string(message));
}

std::expected<void, UpdateError> UpdateLog::save() const {
    auto folder = m_path.parent_path();
    std::error_code error;
    // For a folder that already exists create_directory returns false without an error, so only
    // false together with an error is a failure.
    if (!std::filesystem::create_directory(folder, error) && error) {
        return std::unexpected(UpdateError{
            UpdateError::Kind::File,
            "Не удается создать папку " + PathText::of(folder) + ": " + error.message()});
    }
    auto written = TextFile::writeLines(m_path, m_lines);
    if (!written)
        return std::unexpected(UpdateError{UpdateError::Kind::File, written.error().message});
    return {};
}

}  // namespace ferrybox
