#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/code_page_1251.h"

namespace ferrybox {

std::expected<std::vector<std::string>, PlatformError> TextFile::readLines(
    const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::vector<std::string>{};
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::unexpected(
            PlatformError{"Cannot open " + path.string() + ": " + std::strerror(errno)});
    }
    std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) return std::unexpected(PlatformError{"Cannot read " + path.string()});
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
        // Embedded line breaks of a multi-line entry become CR LF like every other line end.
        for (const auto& part : splitLines(line)) {
            out += part;
            out += "\r\n";
        }
        if (line.empty()) out += "\r\n";
    }
    return out;
}

std::expected<void, PlatformError> TextFile::writeLines(const std::filesystem::path& path,
                                                        const std::vector<std::string>& lines) {
    return AtomicFile::write(path, CodePage1251::fromUtf8(joinLines(lines)));
}

}  // namespace ferrybox
