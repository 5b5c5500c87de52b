/*
 * Reads a variable of the process environment, treating one set to an empty value as absent.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace ferrybox {

std::optional<std::string> Environment::processValue(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace ferrybox
