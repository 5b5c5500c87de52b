#pragma once

#include <filesystem>
#include <string>

namespace ferrybox {

// A path as it goes into a log line or the tray hint: bytes that are no valid UTF-8 and control
// characters (a line break in a file name) become "?", so that one name stays on one line.
std::string DisplayPath(const std::filesystem::path& path);
// The same for a text that holds a path or a system's message, which is never made a path on
// the way (that would pass it through the ANSI code page on Windows).
std::string DisplayPath(const std::string& text);

}  // namespace ferrybox
