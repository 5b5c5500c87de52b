#pragma once

#include <string_view>

namespace ferrybox {

// The lines of the command-line help that differ between systems, kept beside the system code
// whose rules they describe.
class SystemHelpText {
public:
    // Where the program folder is when FERRYBOX_HOME does not name it (ProgramFolder's rule).
    static std::string_view programFolderRule();
    // Where to read more; empty where the system has no manual pages.
    static std::string_view manualReference();
};

}  // namespace ferrybox
