// The publisher's key line as a build setting may carry it: a key is taken only when the line
// is base64 of "Ed", the key id and the key, and blanks around it change nothing.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "minisign_fuzz_keys.h"
#include "update/base64.h"
#include "update/minisign_public_key.h"
#include "update/minisign_verifier.h"

using ferrybox::Base64;
using ferrybox::MinisignPublicKey;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto key = MinisignPublicKey::parse(line);
    if (!key) {
        FUZZ_CHECK(!key.error().message.empty());
        FUZZ_CHECK(!ferrybox::MinisignVerifier(line).isAuthentic(
            ferrybox::fuzz::kSignedContent, ferrybox::fuzz::kPrehashedSignature));
        return 0;
    }
    auto first = line.find_first_not_of(" \t\r\n");
    auto last = line.find_last_not_of(" \t\r\n");
    FUZZ_CHECK(first != std::string_view::npos);
    auto bytes = Base64::decode(line.substr(first, last - first + 1));
    FUZZ_CHECK(bytes && bytes->size() == 2 + 8 + 32);
    FUZZ_CHECK((*bytes)[0] == 'E' && (*bytes)[1] == 'd');
    FUZZ_CHECK(std::ranges::equal(key->keyId, std::span(*bytes).subspan(2, 8)));
    FUZZ_CHECK(std::ranges::equal(key->key, std::span(*bytes).subspan(10, 32)));

    auto padded = MinisignPublicKey::parse(" " + std::string(line) + "\r\n");
    FUZZ_CHECK(padded && padded->key == key->key && padded->keyId == key->keyId);
    return 0;
}
