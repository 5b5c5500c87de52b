#pragma once

#include <filesystem>

namespace ferrybox::test {

// Tests run as root as well, where permission bits stop neither a write nor a delete; the
// immutable flag stops both. False where the file system has no such flag.
bool setImmutable(const std::filesystem::path& file, bool immutable);

}  // namespace ferrybox::test
