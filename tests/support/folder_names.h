#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ferrybox::test {

// The names of everything directly in folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace ferrybox::test
