/*
 * Makes a folder with a random name for a test and removes it in the destructor, and reads and
 * writes whole files as raw bytes. Construction throws when no folder could be made and the file
 * helpers throw when a file cannot be opened, but the destructor ignores its errors.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace ferrybox::test {

TempDir::TempDir() {
    // A name nobody else has, made by the one call that fails on an existing folder.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        auto candidate =
            std::filesystem::temp_directory_path() / ("ferrybox-test-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, and m_path stays empty,
        // so the loop tries another number; other errors throw.
        if (std::filesystem::create_directory(candidate)) m_path = candidate;
    }
    if (m_path.empty()) throw std::runtime_error("no fresh temporary folder");
    // Servers running as another user (vsftpd's chroot) need to enter the folder.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    // The overloads that take an error_code do not throw file system errors, which would end the
    // program if they left a destructor.
    std::error_code ignored;
    // A test may have taken away the owner's rights to the folder, and without them remove_all
    // could not empty it.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state, so it is caught here as well.
    if (!stream) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace ferrybox::test
