#pragma once

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/file_stamp.h"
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
    // For new files of the export folder: what the pass saw of each file when it decided to take
    // it, in step with names. Whatever lies under a name when the file is opened must be this
    // same file, unchanged. Empty for a queue.
    std::vector<FileStamp> stamps = {};

    std::filesystem::path pathOf(const Name& name) const {
        return folder / PathText::fromNative(name);
    }
    std::filesystem::path pathAt(std::size_t index) const { return pathOf(names[index]); }
    std::size_t size() const { return names.size(); }
    bool empty() const { return names.empty(); }

    // Drops the files for which drop(index) is true, names and stamps alike, keeping the order.
    // drop sees each file at its index before any is moved there.
    template <class Drop>
    void dropIf(Drop drop) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (drop(i)) continue;
            if (kept != i) {
                names[kept] = std::move(names[i]);
                if (!stamps.empty()) stamps[kept] = stamps[i];
            }
            ++kept;
        }
        names.resize(kept);
        if (!stamps.empty()) stamps.resize(kept);
    }
};

}  // namespace ferrybox
