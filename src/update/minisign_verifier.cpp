/*
 * Decides whether content was signed with the publisher's key. MinisignVerifier keeps the key
 * parsed at construction, isAuthentic reduces the answer to yes or no, and verify does the work
 * and names the reason. It parses the signature file, compares key ids, checks the signature over
 * the content and last the global one; the first failure ends it.
 */
#include "update/minisign_verifier.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace ferrybox {
namespace {

// sodium_init returns 1 when the library is already initialised, which counts as ready. The static
// runs it once, so a failure is remembered for the life of the process.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

bool signatureHolds(const std::array<std::uint8_t, 64>& signature, const unsigned char* message,
                    std::size_t length, const MinisignPublicKey& key) {
    return crypto_sign_verify_detached(signature.data(), message, length, key.key.data()) == 0;
}

}  // namespace

// A parse error is dropped here and leaves m_key empty; isAuthentic then answers false before it
// would dereference it.
MinisignVerifier::MinisignVerifier(std::string_view publicKeyLine) {
    if (auto key = MinisignPublicKey::parse(publicKeyLine)) m_key = *key;
}

bool MinisignVerifier::isAuthentic(std::string_view content, std::string_view signatureFile) const {
    return m_key && verify(content, signatureFile, *m_key).has_value();
}

std::expected<void, UpdateError> MinisignVerifier::verify(std::string_view content,
                                                          std::string_view signatureFile,
                                                          const MinisignPublicKey& key) {
    if (!sodiumReady())
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Не удается инициализировать libsodium, подпись обновления не проверить — "
                        "переустановите программу"});
    auto signature = MinisignSignature::parse(signatureFile);
    if (!signature) return std::unexpected(signature.error());
    // Compared before any hashing, so content signed under another key id gets this reason and not
    // the one for changed content.
    if (signature->keyId != key.keyId)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Обновление подписано не ключом издателя, встроенным в программу — файл "
                        "подменён или издатель сменил ключ"});

    bool fileHolds = false;
    if (signature->algorithm == MinisignSignature::Algorithm::Prehashed) {
        // 64 bytes and no hash key, the BLAKE2b-512 form the signature was made over; another
        // length would give a different hash.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), bytesOf(content), content.size(), nullptr, 0);
        fileHolds = signatureHolds(signature->signature, hash.data(), hash.size(), key);
    } else {
        fileHolds = signatureHolds(signature->signature, bytesOf(content), content.size(), key);
    }
    if (!fileHolds)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Подпись не совпадает с файлом — файл обновления изменён или повреждён"});

    // The trusted comment is covered too, so that it cannot be swapped between releases.
    std::vector<unsigned char> global(signature->signature.begin(), signature->signature.end());
    // Signature first, then comment, the order they were signed in: a 20-byte comment gives 84
    // bytes to check.
    global.insert(global.end(), signature->trustedComment.begin(), signature->trustedComment.end());
    if (!signatureHolds(signature->globalSignature, global.data(), global.size(), key))
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Доверенный комментарий подписи не заверен ключом издателя — файл подписи "
                        "изменён"});
    return {};
}

}  // namespace ferrybox
