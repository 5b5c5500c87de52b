#include "desktop/desktop_notifier.h"

namespace ferrybox {

// Windows has no notification service on a session bus: the tray balloon is the system's own
// way to show a notice there.
bool DesktopNotifier::available() { return false; }

bool DesktopNotifier::notify(const QString&, const QString&, Urgency, const QString&, int) {
    return false;
}

}  // namespace ferrybox
