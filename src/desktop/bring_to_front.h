#pragma once

class QWidget;

namespace ferrybox {

// Wherever the window is (hidden, minimised, behind others), it comes to the front.
void bringToFront(QWidget& window);

}  // namespace ferrybox
