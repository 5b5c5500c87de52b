#pragma once

#include <filesystem>
#include <vector>

#include "transfer/folder_files.h"

namespace ferrybox::test {

// The queue a send cycle hands a channel, for files that all lie in one folder.
inline FolderFiles FolderFilesOf(const std::vector<std::filesystem::path>& files) {
    FolderFiles queued;
    if (!files.empty()) queued.folder = files.front().parent_path();
    for (const auto& file : files) queued.names.push_back(file.filename().native());
    return queued;
}

}  // namespace ferrybox::test
