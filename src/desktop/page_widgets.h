#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ferrybox {

// The settings pages' controls carry the names they have in the system's window: tests and
// readers find them by those names.
template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* namedLabel(const char* name, const char* text);
QLineEdit* namedLineEdit(const char* name);
// A label over its text box, as the e-mail and FTP pages show them.
void addLabelled(QVBoxLayout* column, QLabel* caption, QLineEdit* edit);

}  // namespace ferrybox
