#pragma once

#include <string>
#include <string_view>

#include "build_config.h"

namespace ferrybox {

// The file name of the desktop module that belongs to a version; empty where this build keeps
// its desktop, if any, in the executable. The version is part of the name so that an update can
// bring the module of the new executable beside the module of the running one.
inline std::string DesktopModuleName(std::string_view version) {
    std::string_view prefix = build::kDesktopModulePrefix;
    if (prefix.empty()) return {};
    return std::string(prefix) + std::string(version) + build::kDesktopModuleSuffix;
}

}  // namespace ferrybox
