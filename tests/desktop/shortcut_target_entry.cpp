#include <sstream>
#include <string>

#include "platform/path_text.h"
#include "shortcut_target.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

// The last quoted argument of the Exec line; the program's paths in these tests hold none of the
// characters an entry escapes.
std::filesystem::path shortcutTarget(const std::filesystem::path& shortcut) {
    std::istringstream lines(readFile(shortcut));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Exec=") || !line.ends_with('"')) continue;
        auto opening = line.rfind('"', line.size() - 2);
        if (opening == std::string::npos) return {};
        return PathText::fromText(line.substr(opening + 1, line.size() - opening - 2));
    }
    return {};
}

}  // namespace ferrybox::test
