#pragma once

#include <filesystem>
#include <string>

namespace ferrybox {

// One screen for --help: the run modes, the options, where the files are (programFolder is the
// folder this start would use) and the exit statuses.
std::string UsageText(const std::filesystem::path& programFolder);

// "ferrybox 1.0.0.8" for --version.
std::string VersionLine();

}  // namespace ferrybox
