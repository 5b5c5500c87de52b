/*
 * Fills a string from a seeded mt19937, whose sequence the C++ standard fixes, keeping the low
 * eight bits of each number.
 */
#include "support/random_bytes.h"

#include <random>

namespace ferrybox::test {

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

}  // namespace ferrybox::test
