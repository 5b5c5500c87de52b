#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ferrybox {

// The update site's stversion.txt: line 1 the published version, line 2 a free remark, every
// further line the name of a companion file. Texts in memory are UTF-8.
class VersionFile {
public:
    // A byte-order mark (UTF-8, UTF-16 LE or BE) decides the encoding, else Windows-1251; lines
    // end in CR LF, LF or CR.
    static VersionFile parse(std::string_view bytes);

    // Line 1 trimmed of characters 0 to 32 at both ends; empty when the file has no lines.
    const std::string& publishedVersion() const { return m_publishedVersion; }
    // Lines 3 onward, verbatim and in file order, whether they are usable names or not.
    const std::vector<std::string>& companionLines() const { return m_companionLines; }

    static std::string trimControls(std::string_view text);
    // A name that stays inside the folder it is appended to: not empty, no path separator, no
    // drive colon, no control character, not dots only.
    static bool isPlainFileName(std::string_view name);

private:
    std::string m_publishedVersion;
    std::vector<std::string> m_companionLines;
};

}  // namespace ferrybox
