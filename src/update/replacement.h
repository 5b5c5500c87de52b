#pragma once

// The replacement of the running executable in this system's form.
#ifdef _WIN32
#include "update/shell_script_launcher.h"
#include "update/windows_replacement.h"
namespace ferrybox {
using Replacement = WindowsReplacement;
using ReplacementLauncher = ShellScriptLauncher;
}  // namespace ferrybox
#else
#include "update/posix_replacement.h"
#include "update/posix_script_launcher.h"
namespace ferrybox {
using Replacement = PosixReplacement;
using ReplacementLauncher = PosixScriptLauncher;
}  // namespace ferrybox
#endif
