#pragma once

#include <string>

namespace ferrybox {

// A settings operation that could not be completed: a file the system refused, or a value that
// cannot be converted (an interval that is no integer, a stored password that is no number).
struct SettingsError {
    std::string message;
};

}  // namespace ferrybox
