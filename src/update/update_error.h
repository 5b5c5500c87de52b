#pragma once

#include <string>

namespace ferrybox {

// A fault that ends an update check before its end: the update log, the version file or the
// replacement script cannot be read or written. Failed downloads and signatures are no faults;
// they are logged and the check answers false. The signature checks give their reason for a
// refusal in this form too, for tests and diagnostics.
struct UpdateError {
    enum class Kind {
        // The update log, a downloaded file or another file of the update.
        File,
        // A signature or the public key that is refused.
        Signature,
        // The replacement of the program cannot be prepared or started.
        Replacement,
    };

    Kind kind;
    std::string message;
};

}  // namespace ferrybox
