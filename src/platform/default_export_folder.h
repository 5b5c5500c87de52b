#pragma once

#include <string>

namespace ferrybox {

// The export folder the accounting program writes to when data.ini names none: "export" in the
// user's home folder here, as "C:\export" is on Windows.
class DefaultExportFolder {
public:
    static std::string path();
};

}  // namespace ferrybox
