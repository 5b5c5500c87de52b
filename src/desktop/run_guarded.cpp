#include "desktop/run_guarded.h"

#include <QString>
#include <exception>

#include "desktop/message_box.h"

namespace ferrybox {

void runGuarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        MessageBox::critical(parent, QString::fromStdString(error.what()));
    } catch (...) {
        // An error without a text still ends only this action, with an empty box.
        MessageBox::critical(parent, QString());
    }
}

}  // namespace ferrybox
