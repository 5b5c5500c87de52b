#pragma once

namespace ferrybox {

// Settings: the window is shown, nothing is sent at start-up. OneShot: one send cycle, then the
// program ends. Resident: one send cycle, then the program stays in the tray.
enum class RunMode { Settings, OneShot, Resident };

}  // namespace ferrybox
