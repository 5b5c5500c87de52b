#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace ferrybox {

// Writes through a kernel handle (a file or a pipe) until every byte is out.
class HandleWrite {
public:
    // False with the system's error in GetLastError() when a write fails.
    static bool all(HANDLE to, std::string_view bytes) {
        while (!bytes.empty()) {
            // WriteFile takes a DWORD count, so no piece is over 1 GiB.
            auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!::WriteFile(to, bytes.data(), piece, &written, nullptr)) return false;
            bytes.remove_prefix(written);
        }
        return true;
    }
};

}  // namespace ferrybox
