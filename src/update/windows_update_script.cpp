#include "update/windows_update_script.h"

#include <vector>

#include "platform/code_page_1251.h"
#include "platform/text_file.h"

namespace ferrybox {

std::string WindowsUpdateScript::bytes(std::string_view programDir, std::string_view executableName,
                                       const ShortPathConverter& shortPaths) {
    std::string d = shortPaths.toShortPath(programDir);
    std::string t = shortPaths.toShortPath(std::string(programDir) + "Temp\\");
    std::string p = d + std::string(executableName);
    std::string n = t + "ferrybox.tmp";
    // The update file stands bare on the copy line: its short form holds no blanks.
    std::vector<std::string> lines = {
        ":Repeat",
        "del \"" + p + "\"",
        "if exist \"" + p + "\" goto Repeat",
        "copy " + n + " \"" + p + "\"",
        "\"" + p + "\"",
    };
    return CodePage1251::fromUtf8(TextFile::joinLines(lines));
}

}  // namespace ferrybox
