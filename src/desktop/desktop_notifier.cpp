/*
 * Sends a notice to the desktop's notification service over the session bus. notify() starts with
 * the check in available(), so a caller need not ask first. Both keep no state between calls and
 * look at the bus anew each time.
 */
#include "desktop/desktop_notifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace ferrybox {
namespace {

// Serves as bus name and as interface name in notify().
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

bool DesktopNotifier::available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    // Activatable services count: a session may start its notification daemon on demand.
    QDBusReply<bool> registered = bus.interface()->isServiceRegistered(kService);
    // A failed call counts as not registered, and the search goes on among the activatable names.
    if (registered.isValid() && registered.value()) return true;
    QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

bool DesktopNotifier::notify(const QString& title, const QString& text, Urgency urgency,
                             const QString& iconName, int timeoutMs) {
    if (!available()) return false;
    QDBusInterface service(kService, kPath, kService, QDBusConnection::sessionBus());
    if (!service.isValid()) return false;
    QVariantMap hints;
    // The notification standard wants the urgency as a byte; a plain int would go over the bus as
    // a 32-bit number.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency)));
    hints.insert(QStringLiteral("desktop-entry"), QApplication::applicationName());
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    QDBusReply<uint> id = service.call(QStringLiteral("Notify"), QApplication::applicationName(),
                                       0U, iconName, title, text, QStringList(), hints, timeoutMs);
    // The id is dropped, so a notice is not replaced later; with replaces_id 0 each call asks for
    // a new one.
    return id.isValid();
}

}  // namespace ferrybox
