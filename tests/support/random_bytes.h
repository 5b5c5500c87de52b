#pragma once

#include <cstddef>
#include <string>

namespace ferrybox::test {

// size bytes of every value, the same for the same seed.
std::string randomBytes(std::size_t size, unsigned seed);

}  // namespace ferrybox::test
