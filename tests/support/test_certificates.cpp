/*
 * Runs make_certs.py at the first call of get() and hands out the same folder from then on.
 */
#include "support/test_certificates.h"

#include "support/command_output.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

const TestCertificates& TestCertificates::get() {
    // The struct holds just a path, so this static owns the folder and removes it when the program
    // ends.
    static TempDir folder;
    // When the script fails, the exception leaves this static unset and the next get() runs the
    // script again.
    static TestCertificates certificates = [] {
        commandOutput(
            {FERRYBOX_TEST_PYTHON, std::string(FERRYBOX_TEST_SERVERS_DIR) + "/smtp/make_certs.py",
             folder.path().string()},
            true);
        return TestCertificates{folder.path()};
    }();
    return certificates;
}

}  // namespace ferrybox::test
