/*
 * Answers variable lookups from the process's environment or from a fixed map; a flag set when the
 * object is made decides which, and a default-built object reads the process.
 */
#include "platform/environment.h"

namespace ferrybox {

Environment Environment::system() { return Environment{}; }

Environment Environment::fixed(std::map<std::string, std::string, std::less<>> values) {
    Environment environment;
    environment.m_useProcess = false;
    environment.m_values = std::move(values);
    return environment;
}

std::optional<std::string> Environment::get(std::string_view name) const {
    if (m_useProcess) return processValue(name);
    auto found = m_values.find(name);
    if (found == m_values.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace ferrybox
