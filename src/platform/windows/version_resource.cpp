/*
 * Reads one named string from an executable's version resource: the whole resource is loaded, the
 * first listed language and code page pick the string table, and the text comes back as UTF-8.
 */
#include "platform/version_resource.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/windows/wide_text.h"

namespace ferrybox {

std::optional<std::string> VersionResource::value(const std::filesystem::path& executable,
                                                  std::string_view key) {
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(executable.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<unsigned char> buffer(size);
    if (!::GetFileVersionInfoW(executable.c_str(), 0, size, buffer.data())) return std::nullopt;

    struct Translation {
        WORD language;
        WORD codePage;
    };
    // VerQueryValueW hands out pointers into buffer, so this one and text below are good only
    // while buffer lives.
    Translation* translations = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(buffer.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation)) {
        return std::nullopt;
    }
    wchar_t prefix[64];
    // Four hex digits each: language 0x0409 and code page 0x04B0 give \StringFileInfo\040904b0\,
    // and the key follows.
    std::swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations->language,
                  translations->codePage);
    std::wstring query = prefix + WideText::fromUtf8(key);
    wchar_t* text = nullptr;
    if (!::VerQueryValueW(buffer.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) ||
        length == 0) {
        return std::nullopt;
    }
    // The length counts the closing null.
    std::wstring_view found(text, length);
    while (!found.empty() && found.back() == L'\0') found.remove_suffix(1);
    return WideText::toUtf8(found);
}

}  // namespace ferrybox
