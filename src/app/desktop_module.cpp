/*
 * Finds the loadable module that holds the GUI and returns its run function. The candidate paths
 * are derived from the executable's folder, and the first one that exists decides the outcome: it
 * is opened, its two exports are looked up and its version is compared with this build's. A
 * failure at any of these steps comes back as an AppError of kind DesktopModule.
 */
#include "app/desktop_module.h"

#include <string>

#include "build_config.h"
#include "platform/desktop_module_name.h"
#include "platform/loadable_module.h"
#include "platform/path_text.h"

namespace ferrybox {
namespace {

std::string listed(const std::vector<std::filesystem::path>& paths) {
    std::string text;
    for (const auto& path : paths) text += (text.empty() ? "" : ", ") + PathText::of(path);
    return text;
}

}  // namespace

std::vector<std::filesystem::path> DesktopModule::candidates(
    const std::filesystem::path& executable) {
    std::string name = DesktopModuleName(build::kVersion);
    // An empty list makes load() skip its loop and report the module as missing.
    if (name.empty() || executable.empty()) return {};
    auto folder = executable.parent_path();
    std::vector<std::filesystem::path> paths{folder / PathText::fromText(name)};
    auto installed = PathText::fromText(build::kDesktopModuleDirFromBin);
    if (!installed.empty()) {
        // Normalising is purely textual: a folder /a/bin with ../lib gives /a/lib. Symbolic links
        // are not resolved.
        paths.push_back((folder / installed / PathText::fromText(name)).lexically_normal());
    }
    return paths;
}

std::expected<DesktopModule::RunFunction*, AppError> DesktopModule::load(
    const std::filesystem::path& executable) {
    auto paths = candidates(executable);
    for (const auto& path : paths) {
        // With the error code, a path that cannot be examined counts as absent instead of
        // throwing, and the next one is tried.
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        // A module that is there but will not load is the answer: a copy further down the list
        // would hide the broken one.
        auto module = LoadableModule::open(path);
        if (!module)
            return std::unexpected(AppError{AppError::Kind::DesktopModule, module.error().message});
        auto version = module->symbol(kVersionSymbol);
        auto run = module->symbol(kRunSymbol);
        if (!version)
            return std::unexpected(
                AppError{AppError::Kind::DesktopModule, version.error().message});
        if (!run)
            return std::unexpected(AppError{AppError::Kind::DesktopModule, run.error().message});
        // The version is asked before the run function is handed out, so a module of another build
        // never gets a StartupState whose layout it may not share.
        std::string moduleVersion = reinterpret_cast<VersionFunction*>(*version)();
        if (moduleVersion != build::kVersion) {
            return std::unexpected(AppError{AppError::Kind::DesktopModule,
                                            PathText::of(path) + " belongs to version " +
                                                moduleVersion + ", this program is version " +
                                                build::kVersion});
        }
        return reinterpret_cast<RunFunction*>(*run);
    }
    return std::unexpected(
        AppError{AppError::Kind::DesktopModule,
                 "The desktop module is missing (looked for " + listed(paths) + ")"});
}

}  // namespace ferrybox
