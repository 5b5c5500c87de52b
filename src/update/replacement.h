#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>

#include "update/script_launcher.h"
#include "update/update_error.h"

namespace ferrybox {

// Puts a checked new executable in the place of the running one, in this system's form: a
// script that waits for the program to end, puts the new file in place and starts it.
class Replacement {
public:
    struct Paths {
        std::filesystem::path executable;
        std::filesystem::path programDir;
        std::filesystem::path tempDir;
    };

    // The form of the system the program is built for; only its source is compiled in.
    static std::unique_ptr<Replacement> forThisSystem(Paths paths, int oldPid,
                                                      ScriptLauncher& launcher);

    virtual ~Replacement() = default;
    // verifiedExecutable: the bytes whose signature was checked; nothing else is ever written
    // where the script will pick it up.
    virtual std::expected<void, UpdateError> start(std::string_view verifiedExecutable) const = 0;
};

}  // namespace ferrybox
