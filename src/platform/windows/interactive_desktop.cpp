#include "platform/interactive_desktop.h"

#include <windows.h>

namespace ferrybox {
namespace {

// A service or a task run "whether the user is logged on or not" gets a window station nobody
// sees.
bool windowStationVisible() {
    USEROBJECTFLAGS flags{};
    HWINSTA station = ::GetProcessWindowStation();
    if (!station ||
        !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
        return false;
    }
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

// A locked session's input goes to the log-on screen, which this process cannot open.
bool inputDesktopReachable() {
    HDESK desktop = ::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!desktop) return false;
    ::CloseDesktop(desktop);
    return true;
}

// Without a display driver (Wine without an X display) no top-level window can be made at all.
bool windowsCanBeMade() {
    HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (!window) return false;
    ::DestroyWindow(window);
    return true;
}

}  // namespace

bool InteractiveDesktop::present() {
    return windowStationVisible() && inputDesktopReachable() && windowsCanBeMade();
}

}  // namespace ferrybox
