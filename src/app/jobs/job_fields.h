#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ferrybox {

// One line between the tray program and its job process: fields apart by tabs, each field with
// backslash, tab, CR and LF escaped, so any text (a multi-line reminder, a path with blanks)
// travels whole and one record is always one line.
class JobFields {
public:
    static std::string join(const std::vector<std::string>& fields);
    // The fields of one line without its line end. An unknown escape is kept as it stands.
    static std::vector<std::string> split(std::string_view line);
};

}  // namespace ferrybox
