/*
 * Supplies the fixed line shown when the notification area is unavailable.
 */
#include "desktop/shell_access.h"

namespace ferrybox {

QString noTrayNotice() {
    return QStringLiteral("Область уведомлений недоступна, поэтому окно остаётся открытым.");
}

}  // namespace ferrybox
