/*
 * Runs a command through the shell: the arguments are quoted and joined into one string for popen,
 * and the output is read to its end before the exit status decides between returning it and
 * throwing.
 */
#include "support/command_output.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ferrybox::test {
namespace {

// A single quote inside the text closes the quoted string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

}  // namespace

std::string commandOutput(const std::vector<std::string>& argv, bool errorsToo) {
    std::string command;
    for (const auto& argument : argv) command += quoted(argument) + " ";
    if (errorsToo) command += "2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    std::array<char, 4096> buffer{};
    while (auto got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), got);
    // release() gives the pipe up first, so the unique_ptr does not close it a second time.
    if (::pclose(pipe.release()) != 0) throw std::runtime_error(command + " failed:\n" + output);
    return output;
}

}  // namespace ferrybox::test
