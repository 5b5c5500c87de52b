#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace ferrybox {

// The program keeps its texts in UTF-8 and hands the system UTF-16, never the ANSI code page:
// a folder name in Cyrillic survives whatever the machine's locale is.
class WideText {
public:
    static std::wstring fromUtf8(std::string_view utf8) {
        if (utf8.empty()) return {};
        int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              size);
        return wide;
    }

    static std::string toUtf8(std::wstring_view wide) {
        if (wide.empty()) return {};
        int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                              size, nullptr, nullptr);
        return utf8;
    }

    // The system's own text for an error code, without its line break.
    static std::string errorText(DWORD code) {
        wchar_t* buffer = nullptr;
        DWORD length =
            ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
        if (buffer) ::LocalFree(buffer);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                                 text.back() == L' ' || text.back() == L'.')) {
            text.pop_back();
        }
        if (text.empty()) return "error " + std::to_string(code);
        return toUtf8(text);
    }

    static std::string pathText(const std::filesystem::path& path) { return toUtf8(path.native()); }
};

}  // namespace ferrybox
