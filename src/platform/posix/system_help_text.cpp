/*
 * Supplies the help wording for this platform. The folder rule puts into words what
 * ProgramFolder::choose() decides, so the two must change together.
 */
#include "platform/system_help_text.h"

namespace ferrybox {

std::string_view SystemHelpText::programFolderRule() {
    return "  FERRYBOX_HOME names the program folder; without it a copy in a folder of\n"
           "  its own keeps its files beside itself, an installed copy in\n"
           "  $XDG_DATA_HOME/ferrybox (~/.local/share/ferrybox).\n";
}

std::string_view SystemHelpText::manualReference() { return "See ferrybox(1).\n"; }

}  // namespace ferrybox
