#include "platform/environment.h"

#include <cstdlib>

#include "platform/windows/wide_text.h"

namespace ferrybox {

std::optional<std::string> Environment::processValue(std::string_view name) {
    // The wide environment: a value in Cyrillic comes back whole, as UTF-8.
    const wchar_t* value = ::_wgetenv(WideText::fromUtf8(name).c_str());
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return WideText::toUtf8(value);
}

}  // namespace ferrybox
