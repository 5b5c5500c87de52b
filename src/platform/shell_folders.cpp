/*
 * Extracts the desktop folder from the text of a user-dirs.dirs file. Lines are tried in order and
 * the first with a usable value wins; a line that does not fit is skipped, not treated as an
 * error.
 */
#include "platform/shell_folders.h"

#include <string>

#include "platform/path_text.h"
#include "platform/text_file.h"

namespace ferrybox {
namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The file is written as shell assignments: a double-quoted value whose ", \, $ and ` carry a
// backslash.
std::string unquote(std::string_view value) {
    // A value without both quotes is kept literally; the size check stops a lone quote from
    // counting as the opening and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Steps over the backslash so that the next character is taken as it is: a\$b becomes a$b.
        // A backslash at the very end stays.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

}  // namespace

std::filesystem::path ShellFolders::desktopFromUserDirs(std::string_view fileText,
                                                        const std::filesystem::path& home) {
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
    for (const auto& line : TextFile::splitLines(fileText)) {
        std::string_view rest = trim(line);
        if (!rest.starts_with(kKey)) continue;
        rest = trim(rest.substr(kKey.size()));
        // Rejects longer names that merely begin with the key, such as XDG_DESKTOP_DIR_OLD=, while
        // blanks before the sign are allowed.
        if (!rest.starts_with('=')) continue;
        std::string value = unquote(trim(rest.substr(1)));
        constexpr std::string_view kHome = "$HOME";
        if (value == kHome) return home;
        // The slash is cut off too, since joining an absolute path would replace home: $HOME/Docs
        // leaves Docs, giving home/Docs.
        if (value.starts_with("$HOME/"))
            return home / PathText::fromText(value.substr(kHome.size() + 1));
        if (value.starts_with('/')) return PathText::fromText(value);
    }
    // Reached also when the values found were relative, such as "Desktop".
    return {};
}

}  // namespace ferrybox
