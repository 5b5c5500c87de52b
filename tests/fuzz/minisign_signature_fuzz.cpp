// A downloaded .minisig file, whatever the server sends: parsing is safe, limits hold, and a file
// that passes the check against the publisher's key says exactly what the publisher signed.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "minisign_fuzz_keys.h"
#include "update/minisign_public_key.h"
#include "update/minisign_signature.h"
#include "update/minisign_verifier.h"

using ferrybox::MinisignPublicKey;
using ferrybox::MinisignSignature;
using ferrybox::MinisignVerifier;
namespace keys = ferrybox::fuzz;

namespace {

// Compares the parsed fields rather than the bytes, so an accepted file may differ from the signed
// one only in what these five fields do not carry.
bool sameMeaning(const MinisignSignature& a, const MinisignSignature& b) {
    return a.algorithm == b.algorithm && a.keyId == b.keyId && a.signature == b.signature &&
           a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The three constants are static, so they are parsed on the first input only and reused for
    // the later ones.
    static const auto key = MinisignPublicKey::parse(keys::kPublicKeyLine).value();
    static const auto prehashed = MinisignSignature::parse(keys::kPrehashedSignature).value();
    static const auto legacy = MinisignSignature::parse(keys::kLegacySignature).value();

    std::string_view file(reinterpret_cast<const char*>(data), size);
    auto signature = MinisignSignature::parse(file);
    if (signature) {
        FUZZ_CHECK(file.size() <= MinisignSignature::kMaxFileSize);
        FUZZ_CHECK(signature->trustedComment.size() <= MinisignSignature::kMaxTrustedCommentSize);
        FUZZ_CHECK(signature->trustedComment.find('\n') == std::string::npos);
    } else {
        FUZZ_CHECK(!signature.error().message.empty());
    }

    // The verifier gets the raw file, so it also runs on input that the parser refused. If it
    // accepted such input, the has_value check would fail before the signature is dereferenced.
    auto verdict = MinisignVerifier::verify(keys::kSignedContent, file, key);
    if (verdict) {
        FUZZ_CHECK(signature.has_value());
        // Two signatures of the content are known, so either one may be what an accepted file
        // says.
        FUZZ_CHECK(sameMeaning(*signature, prehashed) || sameMeaning(*signature, legacy));
    }
    return 0;
}
