/*
 * Compares the batch script from WindowsUpdateScript::bytes with exact expected bytes, including
 * CR LF ends and quoting. A table replaces the volume's short-name lookup, so the results don't
 * depend on the disk the test runs on.
 */
#include "update/windows_update_script.h"

#include <gtest/gtest.h>

#include <map>

namespace ferrybox {
namespace {

// Short forms as a volume with 8.3 names gives them.
class TableShortPaths final : public ShortPathConverter {
public:
    explicit TableShortPaths(std::map<std::string, std::string> table)
        : m_table(std::move(table)) {}
    // The match is exact, trailing backslash included, and a path not in the table comes back
    // unchanged.
    std::string toShortPath(std::string_view path) const override {
        auto found = m_table.find(std::string(path));
        return found == m_table.end() ? std::string(path) : found->second;
    }

private:
    std::map<std::string, std::string> m_table;
};

TEST(WindowsUpdateScript, FiveLinesByteForByte) {
    struct Case {
        const char* name;
        std::string programDir;
        std::string executable;
        std::map<std::string, std::string> shortForms;
        std::string bytes;
    };
    // The script repeats del until the executable is gone, since Windows refuses to delete a
    // running program, then copies the new one into place and starts it. The copy source is
    // unquoted, so its folder must lose its blanks: the second case lists both the program folder
    // and its Temp folder in short form. The executable's own name stays long and therefore
    // quoted. In the third case each Cyrillic letter is one byte, so "Учет" becomes D3 F7 E5 F2.
    const Case cases[] = {
        {"plain folder",
         "C:\\FB\\",
         "ferrybox.exe",
         {},
         ":Repeat\r\n"
         "del \"C:\\FB\\ferrybox.exe\"\r\n"
         "if exist \"C:\\FB\\ferrybox.exe\" goto Repeat\r\n"
         "copy C:\\FB\\Temp\\ferrybox.tmp \"C:\\FB\\ferrybox.exe\"\r\n"
         "\"C:\\FB\\ferrybox.exe\"\r\n"},
        {"blanks shortened, name kept",
         "C:\\Program Files\\Ferry Box\\",
         "Ferry Box.exe",
         {{"C:\\Program Files\\Ferry Box\\", "C:\\PROGRA~1\\FERRYB~1\\"},
          {"C:\\Program Files\\Ferry Box\\Temp\\", "C:\\PROGRA~1\\FERRYB~1\\Temp\\"}},
         ":Repeat\r\n"
         "del \"C:\\PROGRA~1\\FERRYB~1\\Ferry Box.exe\"\r\n"
         "if exist \"C:\\PROGRA~1\\FERRYB~1\\Ferry Box.exe\" goto Repeat\r\n"
         "copy C:\\PROGRA~1\\FERRYB~1\\Temp\\ferrybox.tmp \"C:\\PROGRA~1\\FERRYB~1\\Ferry "
         "Box.exe\"\r\n"
         "\"C:\\PROGRA~1\\FERRYB~1\\Ferry Box.exe\"\r\n"},
        {"Windows-1251 on disk",
         "D:\\Учет\\",
         "fb.exe",
         {},
         ":Repeat\r\n"
         "del \"D:\\\xD3\xF7\xE5\xF2\\fb.exe\"\r\n"
         "if exist \"D:\\\xD3\xF7\xE5\xF2\\fb.exe\" goto Repeat\r\n"
         "copy D:\\\xD3\xF7\xE5\xF2\\Temp\\ferrybox.tmp \"D:\\\xD3\xF7\xE5\xF2\\fb.exe\"\r\n"
         "\"D:\\\xD3\xF7\xE5\xF2\\fb.exe\"\r\n"},
    };
    for (const auto& [name, programDir, executable, shortForms, bytes] : cases) {
        EXPECT_EQ(WindowsUpdateScript::bytes(programDir, executable, TableShortPaths(shortForms)),
                  bytes)
            << name;
    }
}

}  // namespace
}  // namespace ferrybox
