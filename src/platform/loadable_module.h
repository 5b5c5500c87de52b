#pragma once

#include <expected>
#include <filesystem>

#include "platform/platform_error.h"

namespace ferrybox {

// A shared library opened while the program runs, for code that not every process should load
// at its start. It stays loaded for the rest of the process: what it handed out (functions,
// objects, handles) may outlive any owner.
class LoadableModule {
public:
    // file is a full path, or a bare name that the system's library search resolves. Every
    // dependency is bound here, so a module with an unresolvable one fails now, as a result.
    static std::expected<LoadableModule, PlatformError> open(const std::filesystem::path& file);

    // The address of an exported symbol, or an error naming the symbol and the module.
    std::expected<void*, PlatformError> symbol(const char* name) const;

private:
    LoadableModule(void* handle, std::filesystem::path file)
        : m_handle(handle), m_file(std::move(file)) {}

    void* m_handle;
    std::filesystem::path m_file;
};

}  // namespace ferrybox
