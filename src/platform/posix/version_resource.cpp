/*
 * Returns no value, whatever file or name is asked for.
 */
#include "platform/version_resource.h"

namespace ferrybox {

std::optional<std::string> VersionResource::value(const std::filesystem::path&, std::string_view) {
    return std::nullopt;
}

}  // namespace ferrybox
