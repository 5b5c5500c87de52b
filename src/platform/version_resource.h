#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

// A text of an executable's version resource (ProductName, FileVersion, LegalCopyright,
// FileDescription) in the resource's first translation, as Windows' file properties show it.
// Executables here carry none.
class VersionResource {
public:
    static std::optional<std::string> value(const std::filesystem::path& executable,
                                            std::string_view key);
};

}  // namespace ferrybox
