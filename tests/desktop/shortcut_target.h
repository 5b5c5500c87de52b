#pragma once

#include <filesystem>

namespace ferrybox::test {

// The program a shortcut the settings window made starts, read the way the system's shell reads
// it: a desktop entry's Exec line, a shell link's target. Empty when it names none.
std::filesystem::path shortcutTarget(const std::filesystem::path& shortcut);

}  // namespace ferrybox::test
