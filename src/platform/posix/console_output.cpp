/*
 * Reads one line from standard input, with echo switched off and restored afterwards when the
 * input is a terminal.
 */
#include "platform/console_output.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace ferrybox {

void ConsoleOutput::attachToParent() {}

std::optional<std::string> ConsoleOutput::readSecretLine() {
    termios saved{};
    bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the cursor is moved on here, through stderr to keep
        // it out of the regular output.
        std::fputs("\n", stderr);
    }
    // An empty line gives an empty string; nullopt means the input ended before any character.
    if (!read && line.empty()) return std::nullopt;
    if (line.ends_with('\r')) line.pop_back();
    return line;
}

}  // namespace ferrybox
