#pragma once

#include <filesystem>
#include <vector>

namespace ferrybox {

// Appends to files the full path of every entry directly in directory whose name starts with
// Z, F, L or E in either case, in listing order. Folders are neither taken nor entered, and
// neither are pipes, sockets and devices, which a copy would block on or cannot read. A folder
// that cannot be listed adds nothing.
void CollectFiles(const std::filesystem::path& directory,
                  std::vector<std::filesystem::path>& files);

// The name filter alone: the first character, upper-cased, is one of "ZFLE".
bool IsTransferName(const std::filesystem::path& fileName);

}  // namespace ferrybox
