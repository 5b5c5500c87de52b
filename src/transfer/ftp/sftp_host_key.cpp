/*
 * Turns an SSH server key into printable SHA-256 text and decides whether such a text agrees with
 * a pinned one. Comparing is lenient, stripping both sides first, while the form check accepts one
 * spelling. No state is kept between calls.
 */
#include "transfer/ftp/sftp_host_key.h"

#include <sodium.h>

namespace ferrybox {
namespace {

constexpr std::string_view kPrefix = "SHA256:";

std::string_view bareBase64(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '=')) text.remove_suffix(1);
    // Blanks went first, so a prefix behind leading spaces is still found: " SHA256:abc= " comes
    // out as abc.
    if (text.starts_with(kPrefix)) text.remove_prefix(kPrefix.size());
    return text;
}

}  // namespace

std::string SftpHostKey::fingerprintOf(std::string_view keyBlob) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(keyBlob.data()),
                       keyBlob.size());
    constexpr auto variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(sizeof hash, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), hash, sizeof hash, variant);
    // The buffer holds 43 digits and a terminating NUL, which is cut off here.
    text.resize(text.find('\0'));
    return std::string(kPrefix) + text;
}

bool SftpHostKey::isPrintedForm(std::string_view text) {
    if (!text.starts_with(kPrefix)) return false;
    text.remove_prefix(kPrefix.size());
    if (text.ends_with('=')) text.remove_suffix(1);
    // 32 bytes are 43 base64 digits; the last carries 2 bits of padding, which must be zero.
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Every fourth digit, with values 0, 4, 8 up to 60: those whose low two bits are zero.
    constexpr std::string_view kLastDigits = "AEIMQUYcgkosw048";
    return text.size() == 43 &&
           text.substr(0, 42).find_first_not_of(kDigits) == std::string_view::npos &&
           kLastDigits.find(text.back()) != std::string_view::npos;
}

bool SftpHostKey::matches(std::string_view pinned, std::string_view fingerprint) {
    auto bare = bareBase64(pinned);
    // An empty pin, or the prefix alone, matches nothing, not even an empty fingerprint.
    return !bare.empty() && bare == bareBase64(fingerprint);
}

}  // namespace ferrybox
