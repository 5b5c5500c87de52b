/*
 * Works out a window's top left corner.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace ferrybox {

WindowPlacement PlaceWindow(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
    int top = screenHeight / 2 - windowHeight;
    int left = screenWidth / 2 - windowWidth / 2;
    // Height 600 on a 1000 high screen gives -100, raised to 0.
    return WindowPlacement{std::max(top, 0), std::max(left, 0)};
}

}  // namespace ferrybox
