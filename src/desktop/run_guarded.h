#pragma once

#include <functional>

class QWidget;

namespace ferrybox {

// Runs one handler, tick or menu command; an error that escapes it is shown in the error box
// and the program goes on.
void runGuarded(QWidget* parent, const std::function<void()>& action);

}  // namespace ferrybox
