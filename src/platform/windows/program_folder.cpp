#include "platform/program_folder.h"

#include <shlobj.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "platform/windows/known_folder.h"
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

namespace {

// Names compare without regard to case on Windows; both sides are absolute, normal forms.
bool liesWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    if (outer.empty()) return false;
    auto innerText = inner.lexically_normal().native();
    auto outerText = outer.lexically_normal().native();
    while (!outerText.empty() && (outerText.back() == L'\\' || outerText.back() == L'/')) {
        outerText.pop_back();
    }
    if (innerText.size() < outerText.size()) return false;
    if (innerText.size() > outerText.size() && innerText[outerText.size()] != L'\\' &&
        innerText[outerText.size()] != L'/') {
        return false;
    }
    return ::CompareStringOrdinal(innerText.data(), static_cast<int>(outerText.size()),
                                  outerText.data(), static_cast<int>(outerText.size()),
                                  TRUE) == CSTR_EQUAL;
}

// An administrator's copy: Program Files is written by installers even where an account may
// write there (an administrator's own, or Wine, which has no access lists).
bool underProgramFiles(const std::filesystem::path& folder) {
    for (const auto& id :
         {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64}) {
        if (liesWithin(folder, knownFolder(id))) return true;
    }
    return false;
}

// The access list decides, and only a real attempt asks it: a probe file that vanishes when its
// handle closes.
bool writable(const std::filesystem::path& folder) {
    auto probe = folder / L"ferrybox-write-probe.tmp";
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_EXISTS;
    ::CloseHandle(file);
    return true;
}

}  // namespace

bool ProgramFolder::isInstalledCopy(const std::filesystem::path& executable) {
    auto folder = executable.parent_path();
    if (folder.empty()) return false;
    return underProgramFiles(folder) || !writable(folder);
}

std::filesystem::path ProgramFolder::perUserFolder(const Environment& environment) {
    if (auto local = environment.get("LOCALAPPDATA"); local && !local->empty()) {
        return std::filesystem::path(WideText::fromUtf8(*local)) / L"ferrybox";
    }
    auto local = knownFolder(FOLDERID_LocalAppData);
    return local.empty() ? local : local / L"ferrybox";
}

// The per-user folder inherits the user's own access list from Local AppData.
void ProgramFolder::createPerUserFolder(const std::filesystem::path& folder) {
    ::CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace ferrybox
