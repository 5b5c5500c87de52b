/*
 * Collects the names one folder level deep and sorts them, since directory_iterator promises no
 * order; a missing folder throws.
 */
#include "support/folder_names.h"

#include <algorithm>

namespace ferrybox::test {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

}  // namespace ferrybox::test
