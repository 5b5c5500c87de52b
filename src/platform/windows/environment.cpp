#include "platform/environment.h"

#include <cstdlib>

#include "platform/windows/wide_text.h"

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
        // The wide environment: a value in Cyrillic comes back whole, as UTF-8.
        const wchar_t* value = ::_wgetenv(WideText::fromUtf8(name).c_str());
        if (value == nullptr || *value == L'\0') return std::nullopt;
        return WideText::toUtf8(value);
    }
    auto found = m_values.find(name);
    if (found == m_values.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

}  // namespace ferrybox
