/*
 * Finds a day's log by its date, reads it whole and converts it for display: bytes first become
 * UTF-8, then the line ends are unified.
 */
#include "app/send_log_text.h"

#include <fstream>
#include <iterator>

#include "platform/code_page_1251.h"
#include "platform/path_text.h"

namespace ferrybox {

std::filesystem::path SendLogText::pathFor(const std::filesystem::path& logsDir,
                                           const CivilDate& day) {
    return logsDir / PathText::fromText(formatLogDate(day) + ".txt");
}

std::expected<std::optional<std::string>, AppError> SendLogText::read(
    const std::filesystem::path& logsDir, const CivilDate& day) {
    auto path = pathFor(logsDir, day);
    std::error_code error;
    // With an error code exists() does not throw; a path that cannot be examined counts as a day
    // without a log.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    // Binary mode keeps the runtime from translating line ends before the loop below sees them.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return std::unexpected(
            AppError{AppError::Kind::File, "Не удается открыть " + PathText::of(path)});
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return std::unexpected(
            AppError{AppError::Kind::File, "Не удается прочитать " + PathText::of(path)});
    std::string text = CodePage1251::toUtf8(bytes);
    // One pass over the text, however long the log: CR LF and a lone CR become "\n".
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            lines += text[i];
            continue;
        }
        lines += '\n';
        // Skipping the LF of a pair keeps it one line end: "a\r\nb\rc" becomes "a\nb\nc".
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return lines;
}

}  // namespace ferrybox
