#include "platform/child_process.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/windows/handle_write.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace ferrybox {
namespace {

PlatformError startError(const std::filesystem::path& executable, DWORD code) {
    return PlatformError{"Не удается запустить " + WideText::pathText(executable) + ": " +
                         WideText::errorText(code)};
}

// This process's environment block without variable, then variable=value, as CreateProcessW
// takes it: each entry ended by a null, the block by one more.
std::wstring environmentWith(const std::string& variable, const std::string& value) {
    std::wstring prefix = WideText::fromUtf8(variable) + L"=";
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry && *entry; entry += std::wcslen(entry) + 1) {
        std::wstring_view text(entry);
        if (text.size() >= prefix.size() &&
            ::CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                                   static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL) {
            continue;
        }
        block.append(text);
        block.push_back(L'\0');
    }
    if (strings) ::FreeEnvironmentStringsW(strings);
    block += prefix + WideText::fromUtf8(value);
    block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// A pipe whose far end the child inherits; our end stays in this process only.
bool inheritablePipe(OwnedHandle& read, OwnedHandle& write, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    read.reset(readEnd);
    write.reset(writeEnd);
    return ::SetHandleInformation(childReads ? writeEnd : readEnd, HANDLE_FLAG_INHERIT, 0);
}

void readLines(HANDLE output, const ChildProcess::LineHandler& onLine) {
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(output, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            onLine(std::string_view(pending).substr(0, end));
            pending.erase(0, end + 1);
        }
    }
    if (!pending.empty()) onLine(pending);
}

std::wstring quotedArgument(const std::wstring& text) {
    // Executable paths hold no double quotes on Windows; quoting keeps blanks in one argument.
    return L"\"" + text + L"\"";
}

}  // namespace

// The child runs without a console window of its own: the tray program's jobs stay invisible.
std::expected<ChildProcess::Exit, PlatformError> ChildProcess::run(
    const std::filesystem::path& executable, const std::string& variable, const std::string& value,
    std::string_view input, const LineHandler& onLine, ProcessStopper* stopper) {
    OwnedHandle inputOurs, inputTheirs, outputOurs, outputTheirs;
    if (!inheritablePipe(inputTheirs, inputOurs, true) ||
        !inheritablePipe(outputOurs, outputTheirs, false)) {
        return std::unexpected(startError(executable, ::GetLastError()));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputTheirs.get();
    startup.hStdOutput = outputTheirs.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring commandLine = quotedArgument(executable.native());
    std::wstring environment = environmentWith(variable, value);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                          nullptr, &startup, &process)) {
        return std::unexpected(startError(executable, ::GetLastError()));
    }
    OwnedHandle processHandle(process.hProcess), threadHandle(process.hThread);
    inputTheirs.close();
    outputTheirs.close();
    auto end = [process = processHandle.get()] { ::TerminateProcess(process, 1); };
    if (stopper && !stopper->attach(end)) end();

    // A child that ends before reading all of its input is told by its exit code and output.
    (void)HandleWrite::all(inputOurs.get(), input);
    inputOurs.close();
    readLines(outputOurs.get(), onLine);
    // The handle closes when this returns; a late stop must not use it.
    if (stopper) stopper->detach();
    ::WaitForSingleObject(processHandle.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(processHandle.get(), &code);
    return Exit{false, static_cast<int>(code)};
}

}  // namespace ferrybox
