/*
 * Reads the arguments once, left to right. An option that chooses an action ends the reading, so
 * the first such option wins and nothing after it is looked at; -v and plain arguments let it go
 * on.
 */
#include "app/command_line.h"

namespace ferrybox {

CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    for (const auto& argument : arguments) {
        if (optionsEnded) {
            line.m_startupArguments.push_back(argument);
        } else if (argument == "--") {
            // The marker itself is dropped; after it even "--help", or a second "--", is a
            // start-up argument.
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            line.m_action = Action::Help;
            return line;
        } else if (argument == "-V" || argument == "--version") {
            line.m_action = Action::Version;
            return line;
        } else if (argument == "--encode-password") {
            line.m_action = Action::EncodePassword;
            return line;
        } else if (argument == "-v" || argument == "--verbose") {
            line.m_verbose = true;
        } else if (argument.starts_with("--")) {
            // Has to come after the known long options, which it would otherwise swallow.
            line.m_action = Action::UnknownOption;
            line.m_unknownOption = argument;
            return line;
        } else {
            // Arguments the program has always ignored keep being ignored, so existing
            // shortcuts and scripts that pass them still send.
            line.m_startupArguments.push_back(argument);
        }
    }
    return line;
}

}  // namespace ferrybox
