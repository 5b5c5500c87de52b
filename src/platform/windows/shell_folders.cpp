/*
 * Asks the shell for the Startup and Desktop folders; the environment plays no part.
 */
#include "platform/shell_folders.h"

#include "platform/windows/known_folder.h"

namespace ferrybox {

ShellFolders ShellFolders::locate(const Environment&) {
    return ShellFolders{knownFolder(FOLDERID_Startup), knownFolder(FOLDERID_Desktop)};
}

}  // namespace ferrybox
