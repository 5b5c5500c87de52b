#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/path_text.h"

namespace ferrybox {

// Files of one folder, held by name. A name costs a few dozen bytes where a full
// std::filesystem::path costs several hundred (libstdc++ keeps every component of a path as a
// path of its own), so a pass over tens of thousands of files keeps its lists small; a file's
// full path is made only when the file is touched.
struct FolderFiles {
    // The name in the file system's own form, so that joining it to the folder gives exactly the
    // path that listing the folder gave, and names sort as those paths do.
    using Name = PathText::Native;

    std::filesystem::path folder;
    std::vector<Name> names;

    std::filesystem::path pathOf(const Name& name) const {
        return folder / PathText::fromNative(name);
    }
    std::filesystem::path pathAt(std::size_t index) const { return pathOf(names[index]); }
    std::size_t size() const { return names.size(); }
    bool empty() const { return names.empty(); }
};

}  // namespace ferrybox
