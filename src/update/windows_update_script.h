#pragma once

#include <string>
#include <string_view>

#include "update/short_path_converter.h"

namespace ferrybox {

// The Windows form of the replacement: update.cmd, five lines that wait until the old
// executable can be deleted, copy Temp\ferrybox.tmp in its place and start it.
class WindowsUpdateScript {
public:
    // programDir: the Windows program directory with its trailing backslash; executableName: the
    // executable's own file name, kept unshortened. Returns the file's bytes (Windows-1251,
    // CR LF after every line).
    static std::string bytes(std::string_view programDir, std::string_view executableName,
                             const ShortPathConverter& shortPaths);
};

}  // namespace ferrybox
