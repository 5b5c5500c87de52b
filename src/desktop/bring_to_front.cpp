/*
 * Shows, raises and activates a window.
 */
#include "desktop/bring_to_front.h"

#include <QWidget>

namespace ferrybox {

void bringToFront(QWidget& window) {
    // show() alone would leave a minimised window minimised.
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

}  // namespace ferrybox
