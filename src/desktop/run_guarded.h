#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace ferrybox {

// The error box's text for an exception nobody expected: a sentence the user can read, then
// the exception's own detail for whoever gets the report.
QString unexpectedErrorText(const std::exception& error);

// Runs one handler, tick or menu command; an error that escapes it is shown in the error box
// and the program goes on.
void runGuarded(QWidget* parent, const std::function<void()>& action);

}  // namespace ferrybox
