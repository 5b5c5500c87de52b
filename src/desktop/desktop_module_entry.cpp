// The desktop module's exports: the executable looks them up by these names once it knows that
// it is to show the desktop.
#include <string_view>
#include <type_traits>

#include "app/desktop_module.h"
#include "build_config.h"
#include "desktop/desktop_program.h"

extern "C" {

__attribute__((visibility("default"))) const char* ferrybox_desktop_version() {
    return ferrybox::build::kVersion;
}

__attribute__((visibility("default"))) int ferrybox_desktop_run(int argc, char** argv,
                                                                ferrybox::StartupState& state) {
    return ferrybox::RunDesktopProgram(argc, argv, state);
}

}  // extern "C"

// The loader looks these up by the names and types it knows.
static_assert(std::string_view(ferrybox::DesktopModule::kRunSymbol) == "ferrybox_desktop_run");
static_assert(std::string_view(ferrybox::DesktopModule::kVersionSymbol) ==
              "ferrybox_desktop_version");
static_assert(std::is_same_v<decltype(ferrybox_desktop_run), ferrybox::DesktopModule::RunFunction>);
static_assert(
    std::is_same_v<decltype(ferrybox_desktop_version), ferrybox::DesktopModule::VersionFunction>);
