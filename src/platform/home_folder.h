#pragma once

#include <filesystem>

#include "platform/environment.h"

namespace ferrybox {

class HomeFolder {
public:
    // HOME, else the user database's entry for this user; empty when neither tells.
    static std::filesystem::path locate(const Environment& environment);
};

}  // namespace ferrybox
