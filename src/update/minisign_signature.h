#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "update/update_error.h"

namespace ferrybox {

// The content of a detached minisign signature file (name + ".minisig"):
//   untrusted comment: ...
//   base64 of algorithm (2 bytes), key id (8), signature (64)
//   trusted comment: ...
//   base64 of the global signature (64) over signature + trusted comment
struct MinisignSignature {
    // "ED": the signature covers the BLAKE2b-512 hash of the file; "Ed": the file itself.
    enum class Algorithm { Prehashed, Legacy };

    Algorithm algorithm = Algorithm::Prehashed;
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment;
    std::array<std::uint8_t, 64> globalSignature{};

    static constexpr std::size_t kMaxFileSize = 8192;
    static constexpr std::size_t kMaxTrustedCommentSize = 1024;

    // Lines may end in LF or CR LF; empty lines after the fourth are allowed. Anything else is
    // refused with a reason. Safe on any input.
    static std::expected<MinisignSignature, UpdateError> parse(std::string_view file);
};

}  // namespace ferrybox
