#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"
#include "update/signature_verifier.h"
#include "update/update_error.h"

namespace ferrybox {

// Checks detached minisign signatures against the publisher's key with libsodium: the key id,
// the Ed25519 signature over the file (prehashed or legacy) and the global signature over the
// trusted comment. Without a valid key nothing is ever authentic.
class MinisignVerifier final : public SignatureVerifier {
public:
    // publicKeyLine: the base64 line of the publisher's .pub file; empty means no key.
    explicit MinisignVerifier(std::string_view publicKeyLine);

    bool isAuthentic(std::string_view content, std::string_view signatureFile) const override;

    // The reason a file is refused, for tests and diagnostics.
    static std::expected<void, UpdateError> verify(std::string_view content,
                                                   std::string_view signatureFile,
                                                   const MinisignPublicKey& key);

private:
    std::optional<MinisignPublicKey> m_key;
};

}  // namespace ferrybox
