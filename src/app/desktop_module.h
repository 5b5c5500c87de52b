#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "app/app_error.h"

namespace ferrybox {

struct StartupState;

// The tray program and the settings window, where they live in a module of their own (Linux):
// the executable then starts without the GUI libraries, which a one-shot run and every job
// process of the tray program never need. The module finds the core in the executable that
// loads it, so it is only ever loaded by an executable of its own version.
class DesktopModule {
public:
    // The module's two exports, with C names so that they can be looked up.
    using VersionFunction = const char*();
    using RunFunction = int(int argc, char** argv, StartupState& state);
    static constexpr char kVersionSymbol[] = "ferrybox_desktop_version";
    static constexpr char kRunSymbol[] = "ferrybox_desktop_run";

    // Where this build's module may lie, in the order they are tried: beside the executable (a
    // build tree, a portable copy), then the folder an installation gives it.
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& executable);

    // The run function of the first candidate that exists, once it has shown it belongs to this
    // build's version.
    static std::expected<RunFunction*, AppError> load(const std::filesystem::path& executable);
};

}  // namespace ferrybox
