#include "platform/console_output.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

bool leadsSomewhere(DWORD which) {
    HANDLE handle = ::GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE;
}

UINT g_parentCodePage = 0;

void restoreCodePage() {
    if (g_parentCodePage) ::SetConsoleOutputCP(g_parentCodePage);
}

}  // namespace

void ConsoleOutput::attachToParent() {
    bool out = leadsSomewhere(STD_OUTPUT_HANDLE);
    bool errors = leadsSomewhere(STD_ERROR_HANDLE);
    if ((out && errors) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out) (void)std::freopen("CONOUT$", "w", stdout);
    if (!errors) (void)std::freopen("CONOUT$", "w", stderr);
    if (!leadsSomewhere(STD_INPUT_HANDLE)) (void)std::freopen("CONIN$", "r", stdin);
    // The program's texts are UTF-8; the console gets its own code page back at the end.
    g_parentCodePage = ::GetConsoleOutputCP();
    ::SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreCodePage);
}

std::optional<std::string> ConsoleOutput::readSecretLine() {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!input || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
        // A pipe or a file: its bytes are UTF-8 text.
        std::string line;
        bool read = static_cast<bool>(std::getline(std::cin, line));
        if (!read && line.empty()) return std::nullopt;
        if (line.ends_with('\r')) line.pop_back();
        return line;
    }
    // A console hands UTF-16 whatever its code page, and keeps the typed password off screen.
    ::SetConsoleMode(input, (mode | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring line;
    wchar_t character = 0;
    DWORD count = 0;
    bool any = false;
    while (::ReadConsoleW(input, &character, 1, &count, nullptr) && count == 1) {
        any = true;
        if (character == L'\n') break;
        if (character != L'\r') line.push_back(character);
    }
    ::SetConsoleMode(input, mode);
    std::fputs("\n", stderr);
    if (!any) return std::nullopt;
    return WideText::toUtf8(line);
}

}  // namespace ferrybox
