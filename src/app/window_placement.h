#pragma once

namespace ferrybox {

struct WindowPlacement {
    int top = 0;
    int left = 0;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The window's lower edge sits on the screen's middle line (its whole height above it), centred
// from left to right, and never off the top or left edge.
WindowPlacement PlaceWindow(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

}  // namespace ferrybox
