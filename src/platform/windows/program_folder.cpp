#include "platform/program_folder.h"

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.h"

namespace ferrybox {

std::filesystem::path ProgramFolder::executablePath() {
    // Paths may be longer than MAX_PATH; the buffer grows until the whole name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Nothing installs the program on Windows: the copy a branch office runs is wherever its user
// put it and keeps its files beside itself.
bool ProgramFolder::isInstalledCopy(const std::filesystem::path&) { return false; }

std::filesystem::path ProgramFolder::perUserFolder(const Environment& environment) {
    if (auto appData = environment.get("APPDATA"); appData && !appData->empty()) {
        return std::filesystem::path(WideText::fromUtf8(*appData)) / L"ferrybox";
    }
    return {};
}

std::filesystem::path ProgramFolder::choose(const std::filesystem::path& executable,
                                            const Environment& environment) {
    if (auto home = environment.get("FERRYBOX_HOME")) {
        std::filesystem::path configured(WideText::fromUtf8(*home));
        std::error_code error;
        auto absolute = std::filesystem::absolute(configured, error);
        return error ? configured : absolute;
    }
    return executable.parent_path();
}

std::filesystem::path ProgramFolder::locate(const std::filesystem::path& executable,
                                            const Environment& environment) {
    return choose(executable, environment);
}

}  // namespace ferrybox
