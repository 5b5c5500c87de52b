#pragma once

#include <optional>
#include <string>

namespace ferrybox {

// The terminal the program was started from. On Windows ferrybox.exe is a GUI-subsystem program
// that gets no console of its own, so what it prints reaches cmd.exe only after it attaches to
// its parent's console; output redirected to a file or a pipe needs nothing.
class ConsoleOutput {
public:
    // Before the first line to the standard output or error; does nothing where they already
    // lead somewhere or where the parent has no console.
    static void attachToParent();

    // One line of the standard input without its line end, not echoed when it comes from a
    // terminal; nullopt at the end of the input before any character.
    static std::optional<std::string> readSecretLine();
};

}  // namespace ferrybox
