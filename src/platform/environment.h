#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

// Environment variables as the start-up decisions read them; tests pass a fixed set instead of
// the process's own.
class Environment {
public:
    static Environment system();
    static Environment fixed(std::map<std::string, std::string, std::less<>> values);

    // A variable that is unset or set to the empty text reads as absent.
    std::optional<std::string> get(std::string_view name) const;

private:
    // The process's own variable, read the way its system keeps them.
    static std::optional<std::string> processValue(std::string_view name);

    bool m_useProcess = true;
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace ferrybox
