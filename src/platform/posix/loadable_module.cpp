#include "platform/loadable_module.h"

#include <dlfcn.h>

#include <string>

namespace ferrybox {
namespace {

std::string lastLoaderError() {
    const char* text = ::dlerror();
    return text ? text : "no reason given";
}

}  // namespace

std::expected<LoadableModule, PlatformError> LoadableModule::open(
    const std::filesystem::path& file) {
    // RTLD_LOCAL: what the module brings stays its own and cannot stand in for anything that a
    // later module looks up.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::unexpected(
            PlatformError{"Не удается загрузить " + file.string() + ": " + lastLoaderError()});
    return LoadableModule(handle, file);
}

std::expected<void*, PlatformError> LoadableModule::symbol(const char* name) const {
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    if (!address)
        return std::unexpected(
            PlatformError{"Не удается загрузить " + m_file.string() + ": " + lastLoaderError()});
    return address;
}

}  // namespace ferrybox
