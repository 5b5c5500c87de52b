#pragma once

#include <string>
#include <vector>

namespace ferrybox::test {

// Runs a program with arguments (no shell), its output to /dev/null; returns its exit status,
// or -1 when it did not exit normally.
int runTool(const std::vector<std::string>& argv);

}  // namespace ferrybox::test
