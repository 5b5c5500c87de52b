#include "platform/shortcut_file.h"

// clang-format off
// windows.h first: the shell's headers build on it.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
// clang-format on

#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

// The component object model for the one shortcut operation, on whatever thread calls it.
class ComScope {
public:
    ComScope() : m_initialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (m_initialised) ::CoUninitialize();
    }

private:
    bool m_initialised;
};

template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (m_pointer) m_pointer->Release();
    }
    Interface* operator->() const { return m_pointer; }
    void** outVoid() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

}  // namespace

const std::string_view ShortcutFile::kFileEnding = ".lnk";

bool ShortcutFile::exists(const std::filesystem::path& shortcutPath) {
    std::error_code error;
    return std::filesystem::exists(shortcutPath, error);
}

// A shell link to the executable with no arguments and no working folder; everything else as a
// new link has it.
bool ShortcutFile::create(const std::filesystem::path& shortcutPath,
                          const std::filesystem::path& targetExe) {
    return create(shortcutPath, targetExe, Details{});
}

// A link shows the icon inside the executable, and it cannot carry an environment: a copy on
// Windows keeps its files beside itself, so the link needs neither detail.
bool ShortcutFile::create(const std::filesystem::path& shortcutPath,
                          const std::filesystem::path& targetExe, const Details&) {
    std::error_code error;
    std::filesystem::create_directories(shortcutPath.parent_path(), error);
    ComScope com;
    ComPointer<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.outVoid()))) {
        return false;
    }
    if (FAILED(link->SetPath(targetExe.c_str())) || FAILED(link->SetWorkingDirectory(L""))) {
        return false;
    }
    ComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid()))) return false;
    return SUCCEEDED(file->Save(shortcutPath.c_str(), TRUE));
}

ShortcutFile::Details ShortcutFile::detailsFor(const std::filesystem::path&,
                                               const Environment& environment) {
    Details details;
    if (auto home = environment.get("FERRYBOX_HOME")) {
        std::filesystem::path configured(WideText::fromUtf8(*home));
        std::error_code error;
        auto absolute = std::filesystem::absolute(configured, error);
        details.home = error ? configured : absolute;
    }
    return details;
}

bool ShortcutFile::remove(const std::filesystem::path& shortcutPath) {
    return ::DeleteFileW(shortcutPath.c_str()) != 0;
}

std::filesystem::path ShortcutFile::targetOf(const std::filesystem::path& shortcutPath) {
    ComScope com;
    ComPointer<IShellLinkW> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  link.outVoid()))) {
        return {};
    }
    ComPointer<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid())) ||
        FAILED(file->Load(shortcutPath.c_str(), STGM_READ))) {
        return {};
    }
    wchar_t target[MAX_PATH] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))) return {};
    return std::filesystem::path(target);
}

}  // namespace ferrybox
