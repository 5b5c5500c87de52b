#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ferrybox {

// The folder or file chooser: caption, path to start at (empty: no selection); the empty text
// when the user cancels.
using PathChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& startPath)>;

}  // namespace ferrybox
