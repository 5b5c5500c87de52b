/*
 * Creates named labels and line edits and stacks a caption above its edit.
 */
#include "desktop/page_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ferrybox {

// The text is read as UTF-8, the name as Latin-1.
QLabel* namedLabel(const char* name, const char* text) {
    return named(new QLabel(QString::fromUtf8(text)), name);
}

QLineEdit* namedLineEdit(const char* name) { return named(new QLineEdit, name); }

void addLabelled(QVBoxLayout* column, QLabel* caption, QLineEdit* edit) {
    column->addWidget(caption);
    column->addWidget(edit);
}

}  // namespace ferrybox
