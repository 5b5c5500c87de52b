#include "app/resolve_shortcut_paths.h"

#include <cctype>
#include <string_view>

#include "platform/path_text.h"
#include "platform/shortcut_file.h"

namespace ferrybox {

std::string ShortcutName(const std::filesystem::path& executable) {
    std::string name = PathText::of(executable.filename());
    // Executables here carry no extension, so a dot belongs to the name (ferrybox.old stays
    // apart from ferrybox); only the Windows ending is dropped.
    constexpr std::string_view kWindowsEnding = ".exe";
    if (name.size() > kWindowsEnding.size()) {
        std::string ending = name.substr(name.size() - kWindowsEnding.size());
        for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (ending == kWindowsEnding) name.resize(name.size() - kWindowsEnding.size());
    }
    return name + std::string(ShortcutFile::kFileEnding);
}

ShortcutPaths ResolveShortcutPaths(const std::filesystem::path& executable,
                                   const ShellFolders& folders) {
    auto name = PathText::fromText(ShortcutName(executable));
    return ShortcutPaths{executable, folders.startup / name, folders.desktop / name};
}

}  // namespace ferrybox
