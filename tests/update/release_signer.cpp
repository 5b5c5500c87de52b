/*
 * Calls the minisign tool through runTool() to create a key pair and sign files with it. The
 * constructor keeps the public key line for the tests, and sign() uses the secret key file; both
 * throw when the tool fails.
 */
#include "update/release_signer.h"

#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"
#include "update/run_tool.h"

namespace ferrybox::test {

ReleaseSigner::ReleaseSigner(const std::filesystem::path& folder)
    : m_secretKey(folder / "publisher.key") {
    auto publicKey = publicKeyFile();
    // -W makes a key without a password, so the tool has nothing to ask for.
    if (runTool({"/usr/bin/minisign", "-G", "-W", "-p", publicKey.string(), "-s",
                 m_secretKey.string()}) != 0) {
        throw std::runtime_error("minisign -G failed");
    }
    std::istringstream lines(readFile(publicKey));
    std::string untrustedComment;
    // The first line of the key file is a comment, the second the key itself.
    std::getline(lines, untrustedComment);
    std::getline(lines, m_publicKeyLine);
}

void ReleaseSigner::sign(const std::filesystem::path& file, bool legacy,
                         std::string_view trustedComment) const {
    std::vector<std::string> argv = {"/usr/bin/minisign",  "-S", "-s",
                                     m_secretKey.string(), "-m", file.string()};
    if (legacy) argv.push_back("-l");
    // Without -t the tool writes a trusted comment of its own.
    if (!trustedComment.empty()) {
        argv.push_back("-t");
        argv.emplace_back(trustedComment);
    }
    if (runTool(argv) != 0) throw std::runtime_error("minisign -S failed for " + file.string());
}

}  // namespace ferrybox::test
