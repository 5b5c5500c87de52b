#include "desktop/desktop_program.h"

#include <cstdio>

namespace ferrybox {

int RunDesktopProgram(int, char**, StartupState&) {
    std::fputs("ferrybox: the settings window and the tray are not built yet\n", stderr);
    return 2;
}

}  // namespace ferrybox
