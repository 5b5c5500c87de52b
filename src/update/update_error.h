#pragma once

#include <string>

namespace ferrybox {

// A fault that ends an update check before its end: the update log, the version file or the
// replacement script cannot be read or written. Failed downloads and signatures are no faults;
// they are logged and the check answers false. The signature checks give their reason for a
// refusal in this form too, for tests and diagnostics.
struct UpdateError {
    std::string message;
};

}  // namespace ferrybox
