/*
 * Splits a signature file into lines and fills a MinisignSignature from them, refusing at the
 * first part that does not fit. Size, line count and the two prefixes are checked before any
 * base64 is decoded. Parsing establishes only the form: the signatures are carried along as bytes,
 * and MinisignVerifier checks them against the content and the key.
 */
#include "update/minisign_signature.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "update/base64.h"

namespace ferrybox {
namespace {

// The closing space belongs to each prefix, so a line that ends at the colon is refused.
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// Splits at LF, dropping one CR before each LF; a missing line end after the last line is fine.
std::vector<std::string_view> splitLines(std::string_view file) {
    // The views point into file, so they are valid only while its text lives.
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        auto end = file.find('\n');
        auto line = file.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Ends the loop on a last line without LF; npos + 1 would wrap to 0 and take the same line
        // again for ever.
        if (end == std::string_view::npos) break;
        file.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::expected<MinisignSignature, UpdateError> MinisignSignature::parse(std::string_view file) {
    if (file.size() > kMaxFileSize)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Файл подписи обновления слишком велик для подписи minisign — на сайте "
                        "обновлений лежит не тот файл или он подменён"});
    // Text ending in a single LF yields no extra line, so only further blank lines are dropped.
    // The loop stops at four, leaving an empty fourth line to fail as base64 below.
    auto lines = splitLines(file);
    while (lines.size() > 4 && lines.back().empty()) lines.pop_back();
    if (lines.size() != 4)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "В файле подписи обновления не четыре строки — файл подписи на сайте "
                        "обновлений неполон или повреждён"});
    if (!lines[0].starts_with(kUntrustedPrefix))
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Файл подписи обновления не начинается со строки «untrusted comment:» — на "
                        "сайте обновлений лежит не подпись minisign"});
    if (!lines[2].starts_with(kTrustedPrefix))
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "В третьей строке файла подписи обновления нет «trusted comment:» — файл "
                        "подписи на сайте обновлений повреждён"});

    // 2 + 8 + 64 makes 74 bytes, which is 100 characters with padding.
    auto body = Base64::decode(lines[1]);
    if (!body || body->size() != 2 + 8 + 64)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Вторая строка файла подписи обновления не является подписью minisign в "
                        "base64 — файл подписи повреждён"});
    MinisignSignature signature;
    // The case of the second letter alone decides whether the verifier hashes the content first.
    if ((*body)[0] == 'E' && (*body)[1] == 'D') {
        signature.algorithm = Algorithm::Prehashed;
    } else if ((*body)[0] == 'E' && (*body)[1] == 'd') {
        signature.algorithm = Algorithm::Legacy;
    } else {
        return std::unexpected(UpdateError{
            UpdateError::Kind::Signature,
            "Подпись обновления сделана неизвестным алгоритмом — нужна подпись minisign "
            "(Ed25519); издателю следует подписать выпуск заново"});
    }
    std::copy_n(body->begin() + 2, signature.keyId.size(), signature.keyId.begin());
    std::copy_n(body->begin() + 10, signature.signature.size(), signature.signature.begin());

    // Taken without trimming, since the global signature covers the exact bytes; a blank lost here
    // would make that check fail.
    auto comment = lines[2].substr(kTrustedPrefix.size());
    if (comment.size() > kMaxTrustedCommentSize)
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Доверенный комментарий в файле подписи обновления слишком длинный — файл "
                        "подписи повреждён или подменён"});
    // Copied into a string, so the result can outlive file.
    signature.trustedComment = comment;

    auto global = Base64::decode(lines[3]);
    if (!global || global->size() != signature.globalSignature.size())
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Последняя строка файла подписи обновления не является подписью в base64 "
                        "(64 байта) — файл подписи повреждён"});
    std::copy(global->begin(), global->end(), signature.globalSignature.begin());
    return signature;
}

}  // namespace ferrybox
