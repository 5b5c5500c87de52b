#include "platform/shortcut_file.h"

#include "platform/atomic_file.h"
#include "platform/code_page_1251.h"

namespace ferrybox {
namespace {

// Values of an entry escape backslashes and control characters; this runs after the Exec
// quoting, so a backslash written by the quoting is escaped once more.
std::string escapeValue(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

bool ShortcutFile::exists(const std::filesystem::path& shortcutPath) {
    std::error_code error;
    return std::filesystem::exists(shortcutPath, error);
}

std::string ShortcutFile::execValue(const std::filesystem::path& targetExe) {
    // Inside double quotes ", `, $ and \ take a backslash; % would start a field code.
    std::string quoted = "\"";
    for (char c : targetExe.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapeValue(quoted);
}

std::string ShortcutFile::entryText(const std::filesystem::path& shortcutPath,
                                    const std::filesystem::path& targetExe) {
    std::string name = shortcutPath.stem().string();
    if (!CodePage1251::isValidUtf8(targetExe.string()) || !CodePage1251::isValidUtf8(name)) {
        return {};
    }
    return "[Desktop Entry]\nType=Application\nName=" + escapeValue(name) +
           "\nExec=" + execValue(targetExe) + "\nTerminal=false\n";
}

bool ShortcutFile::create(const std::filesystem::path& shortcutPath,
                          const std::filesystem::path& targetExe) {
    std::string text = entryText(shortcutPath, targetExe);
    if (text.empty()) return false;
    std::error_code error;
    if (shortcutPath.has_parent_path())
        std::filesystem::create_directories(shortcutPath.parent_path(), error);
    return AtomicFile::write(shortcutPath, text).has_value();
}

bool ShortcutFile::remove(const std::filesystem::path& shortcutPath) {
    std::error_code error;
    return std::filesystem::remove(shortcutPath, error);
}

}  // namespace ferrybox
