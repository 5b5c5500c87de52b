#pragma once

#include <filesystem>
#include <optional>

#include "platform/environment.h"

namespace ferrybox {

// The folder that holds data.ini, the logs, the queues and the archive.
class ProgramFolder {
public:
    // The running executable's full path; empty when the system does not tell it.
    static std::filesystem::path executablePath();

    // true when the executable's folder is not the user's to write into (or, on Windows, lies
    // under Program Files): a copy that a package or an administrator put in place. Such a copy
    // keeps its files in the per-user folder and leaves its executable to whoever installed it.
    static bool isInstalledCopy(const std::filesystem::path& executable);

    // The per-user data folder of the program ($XDG_DATA_HOME/ferrybox, else
    // ~/.local/share/ferrybox; %LOCALAPPDATA%\ferrybox on Windows); empty when nothing tells
    // where it is.
    static std::filesystem::path perUserFolder(const Environment& environment);

    // FERRYBOX_HOME made absolute (as it is where that fails); nothing when it is not set.
    static std::optional<std::filesystem::path> configuredHome(const Environment& environment);

    // FERRYBOX_HOME when it is set; else the executable's folder for a portable copy, or the
    // per-user folder for an installed one. Touches nothing.
    static std::filesystem::path choose(const std::filesystem::path& executable,
                                        const Environment& environment);

    // choose(), with a per-user folder made owner-only at the first start.
    static std::filesystem::path locate(const std::filesystem::path& executable,
                                        const Environment& environment);

private:
    // Makes the per-user folder where it is missing, owner-only where the system needs that said.
    static void createPerUserFolder(const std::filesystem::path& folder);
};

}  // namespace ferrybox
