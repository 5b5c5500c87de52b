/*
 * Supplies Windows-specific help passages as string literals, so the returned views stay valid for
 * the whole run and need no owner.
 */
#include "platform/system_help_text.h"

namespace ferrybox {

std::string_view SystemHelpText::programFolderRule() {
    return "  FERRYBOX_HOME names the program folder; without it a copy in a folder of\n"
           "  its own keeps its files beside itself, a copy under Program Files or in a\n"
           "  folder its user may not write in %LOCALAPPDATA%\\ferrybox.\n";
}

std::string_view SystemHelpText::manualReference() { return ""; }

}  // namespace ferrybox
