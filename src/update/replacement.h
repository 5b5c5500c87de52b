#pragma once

// The replacement of the running executable in this system's form.
#include "update/system_script_launcher.h"
#ifdef _WIN32
#include "update/windows_replacement.h"
namespace ferrybox {
using Replacement = WindowsReplacement;
}  // namespace ferrybox
#else
#include "update/posix_replacement.h"
namespace ferrybox {
using Replacement = PosixReplacement;
}  // namespace ferrybox
#endif

namespace ferrybox {
using ReplacementLauncher = SystemScriptLauncher;
}  // namespace ferrybox
