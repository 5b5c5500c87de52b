#include "platform/interactive_desktop.h"

#include <cstdlib>
#include <initializer_list>

namespace ferrybox {

// cron and ssh sessions have none of these.
bool InteractiveDesktop::present() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace ferrybox
