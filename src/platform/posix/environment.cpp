#include "platform/environment.h"

#include <cstdlib>

namespace ferrybox {

Environment Environment::system() { return Environment{}; }

Environment Environment::fixed(std::map<std::string, std::string, std::less<>> values) {
    Environment environment;
    environment.m_useProcess = false;
    environment.m_values = std::move(values);
    return environment;
}

std::optional<std::string> Environment::get(std::string_view name) const {
    if (m_useProcess) {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    }
    auto found = m_values.find(name);
    if (found == m_values.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace ferrybox
