#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ferrybox {

class SettingsWindow;

// How the shell's parts reach the program around them.
struct ShellAccess {
    // The settings window, made where it is not made yet.
    std::function<SettingsWindow&()> window;
    // The window when it has been made, for message boxes; nullptr before.
    std::function<QWidget*()> dialogParent;
    std::function<bool()> trayAvailable;
};

// Without a tray the window stands in for it: this line heads whatever it shows instead.
QString noTrayNotice();

}  // namespace ferrybox
