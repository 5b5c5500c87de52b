#pragma once

#include "update/short_path_converter.h"

namespace ferrybox {

// The system's own 8.3 forms (GetShortPathNameW).
class SystemShortPaths final : public ShortPathConverter {
public:
    std::string toShortPath(std::string_view path) const override;
};

}  // namespace ferrybox
