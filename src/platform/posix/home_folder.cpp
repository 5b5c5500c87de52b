/*
 * Finds the home folder from HOME, then from the user database, and gives an empty path otherwise.
 */
#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace ferrybox {

std::filesystem::path HomeFolder::locate(const Environment& environment) {
    if (auto home = environment.get("HOME")) return *home;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        // The text lies in buffer and is copied into the returned path.
        return found->pw_dir;
    }
    return {};
}

}  // namespace ferrybox
