#include "desktop/run_guarded.h"

#include <QString>
#include <exception>

#include "desktop/message_box.h"

namespace ferrybox {

QString unexpectedErrorText(const std::exception& error) {
    QString detail = QString::fromStdString(error.what());
    if (detail.isEmpty()) return QStringLiteral("Внутренняя ошибка программы.");
    return QStringLiteral("Внутренняя ошибка программы: ") + detail;
}

void runGuarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        MessageBox::critical(parent, unexpectedErrorText(error));
    } catch (...) {
        // An error without a text still ends only this action, with an empty box.
        MessageBox::critical(parent, QString());
    }
}

}  // namespace ferrybox
