/*
 * Gives the export folder in the user's home, or /export when no home is found.
 */
#include "platform/default_export_folder.h"

#include "platform/environment.h"
#include "platform/home_folder.h"

namespace ferrybox {

std::string DefaultExportFolder::path() {
    auto home = HomeFolder::locate(Environment::system());
    if (home.empty()) return "/export";
    return (home / "export").string();
}

}  // namespace ferrybox
