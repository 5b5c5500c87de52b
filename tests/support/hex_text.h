#pragma once

#include <string>

namespace ferrybox::test {

// The bytes a string of hex digit pairs stands for, as the Python helpers print them.
inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace ferrybox::test
