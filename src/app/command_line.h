#pragma once

#include <string>
#include <vector>

namespace ferrybox {

// The options a script or a terminal gives. Everything else (a plain argument, "/SETUP", any
// argument with one dash) goes on to the start-up sequence untouched, which looks only at the
// first one.
class CommandLine {
public:
    enum class Action { Run, Help, Version, EncodePassword, UnknownOption };

    // arguments without the program name.
    static CommandLine parse(const std::vector<std::string>& arguments);

    Action action() const { return m_action; }
    bool verbose() const { return m_verbose; }
    // The arguments left for the start-up sequence, in their order.
    const std::vector<std::string>& startupArguments() const { return m_startupArguments; }
    // The option that was not understood, for UnknownOption.
    const std::string& unknownOption() const { return m_unknownOption; }

private:
    Action m_action = Action::Run;
    bool m_verbose = false;
    std::vector<std::string> m_startupArguments;
    std::string m_unknownOption;
};

}  // namespace ferrybox
