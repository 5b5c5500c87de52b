#pragma once

#include <string>

namespace ferrybox {

// A settings operation that could not be completed: a file the system refused, or a value that
// cannot be converted (an interval that is no integer, a stored password that is no number).
struct SettingsError {
    enum class Kind {
        // The settings file or its lock file was refused by the system.
        File,
        // A stored value cannot be converted to what the setting holds.
        Value,
    };

    Kind kind;
    std::string message;
};

}  // namespace ferrybox
