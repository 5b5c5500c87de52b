#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/append_file.h"
#include "platform/atomic_file.h"
#include "platform/code_page_1251.h"
#include "platform/path_text.h"

namespace ferrybox {

std::expected<std::vector<std::string>, PlatformError> TextFile::readLines(
    const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::vector<std::string>{};
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::unexpected(PlatformError{"Не удается открыть " + PathText::of(path) + ": " +
                                             std::strerror(errno)});
    }
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad())
        return std::unexpected(PlatformError{"Не удается прочитать " + PathText::of(path)});
    return splitLines(CodePage1251::toUtf8(bytes));
}

std::vector<std::string> TextFile::splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TextFile::joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        // Embedded line breaks of a multi-line entry (CR, LF or CR LF) become CR LF like every
        // other line end; a break at the very end ends the line itself.
        bool endsWithBreak = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            endsWithBreak = c == '\r' || c == '\n';
            if (!endsWithBreak) {
                out += c;
                continue;
            }
            if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
            out += "\r\n";
        }
        if (!endsWithBreak) out += "\r\n";
    }
    return out;
}

std::expected<void, PlatformError> TextFile::writeLines(const std::filesystem::path& path,
                                                        const std::vector<std::string>& lines) {
    return AtomicFile::write(path, CodePage1251::fromUtf8(joinLines(lines)));
}

std::expected<void, PlatformError> TextFile::appendLines(const std::filesystem::path& path,
                                                         const std::vector<std::string>& lines) {
    auto file = AppendFile::open(path);
    if (!file) return std::unexpected(file.error());
    auto last = file->tail(1);
    if (!last) return std::unexpected(last.error());
    std::string bytes;
    // A run killed in the middle of its write left a line without its end: ending it first keeps
    // it apart from this run's first line, as reading and rewriting the whole file would.
    if (!last->empty() && last->back() != '\n') bytes = last->back() == '\r' ? "\n" : "\r\n";
    bytes += CodePage1251::fromUtf8(joinLines(lines));
    return file->append(bytes);
}

}  // namespace ferrybox
