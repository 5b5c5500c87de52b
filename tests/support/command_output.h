#pragma once

#include <string>
#include <vector>

namespace ferrybox::test {

// Runs argv (each argument quoted for the shell) and returns what it printed; throws when it
// cannot start or ends with a failure. With errorsToo, standard error is part of the output.
std::string commandOutput(const std::vector<std::string>& argv, bool errorsToo);

}  // namespace ferrybox::test
