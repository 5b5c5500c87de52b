#include "update/minisign_signature.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "update/base64.h"

namespace ferrybox {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Splits at LF, dropping one CR before each LF; a missing line end after the last line is fine.
std::vector<std::string_view> splitLines(std::string_view file) {
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        auto end = file.find('\n');
        auto line = file.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        file.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::expected<MinisignSignature, UpdateError> MinisignSignature::parse(std::string_view file) {
    if (file.size() > kMaxFileSize)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature, "the signature file is too large"});
    auto lines = splitLines(file);
    while (lines.size() > 4 && lines.back().empty()) lines.pop_back();
    if (lines.size() != 4)
        return std::unexpected(UpdateError{UpdateError::Kind::Signature,
                                           "the signature file does not have four lines"});
    if (!lines[0].starts_with(kUntrustedPrefix))
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "the signature file does not start with an untrusted comment"});
    if (!lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature, "the signature file has no trusted comment"});

    auto body = Base64::decode(lines[1]);
    if (!body || body->size() != 2 + 8 + 64)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "the signature line is not valid base64 of a minisign signature"});
    MinisignSignature signature;
    if ((*body)[0] == 'E' && (*body)[1] == 'D') {
        signature.algorithm = Algorithm::Prehashed;
    } else if ((*body)[0] == 'E' && (*body)[1] == 'd') {
        signature.algorithm = Algorithm::Legacy;
    } else {
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature, "the signature uses an unknown algorithm"});
    }
    std::copy_n(body->begin() + 2, signature.keyId.size(), signature.keyId.begin());
    std::copy_n(body->begin() + 10, signature.signature.size(), signature.signature.begin());

    auto comment = lines[2].substr(kTrustedPrefix.size());
    if (comment.size() > kMaxTrustedCommentSize)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature, "the trusted comment is too long"});
    signature.trustedComment = comment;

    auto global = Base64::decode(lines[3]);
    if (!global || global->size() != signature.globalSignature.size())
        return std::unexpected(UpdateError{UpdateError::Kind::Signature,
                                           "the global signature is not valid base64 of 64 bytes"});
    std::copy(global->begin(), global->end(), signature.globalSignature.begin());
    return signature;
}

}  // namespace ferrybox
