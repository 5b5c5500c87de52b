#pragma once

#include <filesystem>
#include <vector>

#include "transfer/folder_files.h"

namespace ferrybox {

// What one listing of a folder found among the entries whose names start with Z, F, L or E,
// each list in name order.
struct CollectedFiles {
    // Regular files.
    FolderFiles files;
    // Names of symbolic links in the same folder, never followed: a link would let a file from
    // anywhere else be sent.
    std::vector<FolderFiles::Name> links;
};

// Lists the entries directly in directory whose name starts with Z, F, L or E in either case.
// Folders are neither taken nor entered, and neither are pipes, sockets and devices, which a
// copy would block on or cannot read. A folder that cannot be listed yields nothing.
CollectedFiles CollectFiles(const std::filesystem::path& directory);

// The name filter alone: the first character, upper-cased, is one of "ZFLE".
bool IsTransferName(const std::filesystem::path& fileName);

}  // namespace ferrybox
