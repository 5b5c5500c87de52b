#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ferrybox::test {

// A tmpfs of a few pages mounted on a fresh folder, for a full disk that the test controls.
// Mounting needs root (CAP_SYS_ADMIN); without it mounted() is false and error() says why.
class SmallFileSystem {
public:
    SmallFileSystem(std::filesystem::path folder, std::uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& folder() const { return m_folder; }
    // Space left for an ordinary file.
    std::uint64_t freeBytes() const;
    // Gives the file system a new size, keeping what it holds.
    bool resize(std::uint64_t bytes);

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};

}  // namespace ferrybox::test
