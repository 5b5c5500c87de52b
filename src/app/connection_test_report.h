#pragma once

#include <string>

namespace ferrybox {

// What a connection test tells the user: the text in a plain box, or in the error box.
struct ConnectionTestReport {
    std::string text;
    bool inErrorBox = false;
};

}  // namespace ferrybox
