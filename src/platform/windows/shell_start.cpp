#include "platform/shell_start.h"

// clang-format off
// windows.h first: the shell's headers build on it.
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "platform/windows/wide_text.h"

namespace ferrybox {

std::expected<void, PlatformError> ShellStart::hidden(const std::filesystem::path& file,
                                                      const std::filesystem::path& workDir) {
    auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, workDir.c_str(), SW_HIDE));
    // Values up to 32 are the shell's error codes.
    if (result <= 32) {
        return std::unexpected(PlatformError{"Не удается запустить " + WideText::pathText(file) +
                                             ": " + WideText::errorText(::GetLastError())});
    }
    return {};
}

}  // namespace ferrybox
