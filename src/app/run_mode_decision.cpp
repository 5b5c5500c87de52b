/*
 * Picks the run mode from four facts the caller has gathered, touching neither files nor locks
 * itself.
 */
#include "app/run_mode_decision.h"

#include <string>

namespace ferrybox {

bool IsSetupArgument(std::string_view firstArgument) {
    // Only ASCII letters can upper-case into "/SETUP" under the program's code page.
    std::string upper(firstArgument);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    std::string_view text = upper;
    // Without the unsigned cast, bytes above 127 would be negative where char is signed and be
    // stripped as blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text == "/SETUP";
}

RunMode DecideRunMode(bool settingsFileExists, bool setupArgument, bool firstInstance,
                      bool startWithSystem) {
    if (!settingsFileExists || setupArgument) return RunMode::Settings;
    // A later instance runs its one cycle and ends, even with autostart set.
    if (firstInstance && startWithSystem) return RunMode::Resident;
    return RunMode::OneShot;
}

}  // namespace ferrybox
