/*
 * Hands an open file descriptor from one owner to the next.
 */
#include "platform/append_file.h"

#include <utility>

namespace ferrybox {

AppendFile::AppendFile(std::filesystem::path path, int descriptor)
    : m_path(std::move(path)), m_descriptor(descriptor) {}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_descriptor(other.m_descriptor) {
    // Afterwards only the new object holds the descriptor.
    other.m_descriptor = -1;
}

}  // namespace ferrybox
