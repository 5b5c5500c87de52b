#pragma once

#include <filesystem>
#include <string_view>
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
    // Files of a queue that were delivered but could not be archived, by their waiting names
    // (kDeliveredPrefix and the name they go into the archive under).
    std::vector<FolderFiles::Name> delivered;
};

// A queued file that its channel delivered and the archive could not take waits in its queue
// under this prefix: never sent again, archived by a later pass. The dot keeps it out of every
// listing of files to send.
inline constexpr std::string_view kDeliveredPrefix = ".ferrybox-delivered-";

// Lists the entries directly in directory whose name starts with Z, F, L or E in either case.
// Folders are neither taken nor entered, and neither are pipes, sockets and devices, which a
// copy would block on or cannot read. A folder that cannot be listed yields nothing.
CollectedFiles CollectFiles(const std::filesystem::path& directory);

// The name filter alone: the first character, upper-cased, is one of "ZFLE".
bool IsTransferName(const std::filesystem::path& fileName);

}  // namespace ferrybox
