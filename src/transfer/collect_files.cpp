#include "transfer/collect_files.h"

#include <algorithm>
#include <string>

#include "platform/path_text.h"

namespace ferrybox {

bool IsTransferName(const std::filesystem::path& fileName) {
    std::string name = PathText::of(fileName);
    if (name.empty()) return false;
    // No letter outside ASCII upper-cases to one of the four, so the first byte decides.
    switch (name.front()) {
        case 'Z':
        case 'z':
        case 'F':
        case 'f':
        case 'L':
        case 'l':
        case 'E':
        case 'e':
            return true;
        default:
            return false;
    }
}

CollectedFiles CollectFiles(const std::filesystem::path& directory) {
    CollectedFiles found;
    found.files.folder = directory;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(directory, error), end;
         !error && entries != end; entries.increment(error)) {
        const auto& entry = *entries;
        auto name = entry.path().filename();
        if (std::string text = PathText::of(name); text.starts_with(kDeliveredPrefix)) {
            if (IsTransferName(PathText::fromText(text.substr(kDeliveredPrefix.size())))) {
                found.delivered.push_back(PathText::nativeOf(name));
            }
            continue;
        }
        if (!IsTransferName(name)) continue;
        std::error_code statusError;
        auto status = entry.symlink_status(statusError);
        if (std::filesystem::is_symlink(status)) {
            found.links.push_back(PathText::nativeOf(name));
        } else if (std::filesystem::is_regular_file(status)) {
            found.files.names.push_back(PathText::nativeOf(name));
        }
    }
    // Listing order differs between file systems (NTFS lists by name, tmpfs newest first), and
    // it is the order of the log lines, the attachments and the uploads: name order makes a pass
    // read the same on every machine.
    std::ranges::sort(found.files.names);
    std::ranges::sort(found.links);
    std::ranges::sort(found.delivered);
    return found;
}

}  // namespace ferrybox
