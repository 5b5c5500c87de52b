#pragma once

#include <QString>

namespace ferrybox {

// The session's notification service (org.freedesktop.Notifications on the session bus), where
// a desktop shows its notices; the tray balloon stands in where a session has none.
class DesktopNotifier {
public:
    enum class Urgency { Low = 0, Normal = 1, Critical = 2 };

    // Asked at every notice: a notification service may start or go with the session.
    static bool available();
    // false when the service is missing or refused the notice.
    static bool notify(const QString& title, const QString& text, Urgency urgency,
                       const QString& iconName, int timeoutMs);
};

}  // namespace ferrybox
