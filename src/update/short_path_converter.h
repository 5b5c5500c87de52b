#pragma once

#include <string>
#include <string_view>

namespace ferrybox {

// Turns a Windows path into its 8.3 form (GetShortPathNameW); the text comes back unchecked,
// as the system gave it.
class ShortPathConverter {
public:
    virtual ~ShortPathConverter() = default;
    virtual std::string toShortPath(std::string_view path) const = 0;
};

}  // namespace ferrybox
