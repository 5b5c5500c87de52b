#pragma once

#include <filesystem>

namespace ferrybox {

// The 8.3 form of an existing path (GetShortPathNameW, a buffer of 260 characters), which holds
// no blanks where the volume keeps short names. The path comes back unchanged when the system
// gives none.
class ShortPath {
public:
    static std::filesystem::path of(const std::filesystem::path& path);
};

}  // namespace ferrybox
