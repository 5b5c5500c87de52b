#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ferrybox::test {

// A publisher's minisign key pair made by the real minisign tool (no password), which signs
// files the way docs/self-update.md tells a publisher to.
class ReleaseSigner {
public:
    // Creates the key pair in folder (which must exist).
    explicit ReleaseSigner(const std::filesystem::path& folder);

    // The base64 line of the public key, as the build setting holds it.
    const std::string& publicKeyLine() const { return m_publicKeyLine; }
    // The key files, as a publisher hands them to scripts/release.
    const std::filesystem::path& secretKeyFile() const { return m_secretKey; }
    std::filesystem::path publicKeyFile() const {
        return m_secretKey.parent_path() / "publisher.pub";
    }

    // Writes file + ".minisig": prehashed by default, legacy "Ed" form when asked.
    void sign(const std::filesystem::path& file, bool legacy = false,
              std::string_view trustedComment = {}) const;

private:
    std::filesystem::path m_secretKey;
    std::string m_publicKeyLine;
};

}  // namespace ferrybox::test
