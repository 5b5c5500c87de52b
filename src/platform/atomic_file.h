#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "platform/platform_error.h"

namespace ferrybox {

// Replaces a file's whole content so that a reader or a crash sees either the old or the new
// content, never a mix: the bytes go to a temporary file beside the target, reach the disk, and
// the temporary file is renamed over the target.
class AtomicFile {
public:
    enum class NewFileMode { Default, OwnerOnly };

    // A new target gets 0600 with OwnerOnly, else 0644. An existing one keeps its permissions,
    // except that OwnerOnly also takes away those of group and others.
    static std::expected<void, PlatformError> write(const std::filesystem::path& target,
                                                    std::string_view bytes,
                                                    NewFileMode mode = NewFileMode::Default);

    // The new content with the permissions model has (an executable's, for its replacement).
    static std::expected<void, PlatformError> writeLike(const std::filesystem::path& target,
                                                        std::string_view bytes,
                                                        const std::filesystem::path& model);

    // Removes the temporary files that writers of target killed mid-write left beside it. Only
    // for a caller that holds the lock all writers of target take, or a live writer's file goes.
    static void removeLeftovers(const std::filesystem::path& target);
};

}  // namespace ferrybox
