/*
 * Turns the text of a publisher's key into its id and raw key bytes. Blanks are trimmed first,
 * then the length, the base64 form, the decoded size and the algorithm letters are tested in that
 * order, each step relying on the one before. Only a line that passes them all is copied into the
 * result.
 */
#include "update/minisign_public_key.h"

#include <algorithm>

#include "update/base64.h"

namespace ferrybox {
namespace {

constexpr std::size_t kDecodedSize = 2 + 8 + 32;

std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::expected<MinisignPublicKey, UpdateError> MinisignPublicKey::parse(std::string_view line) {
    line = trimmed(line);
    // Tested after trimming, so a line of blanks alone counts as no key built in rather than as a
    // malformed one.
    if (line.empty())
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "В программу не встроен открытый ключ обновлений — обновления не "
                        "устанавливаются; нужна сборка с ключом издателя "
                        "(FERRYBOX_UPDATE_PUBLIC_KEY)"});
    // 42 bytes take 56 base64 characters; a longer text cannot be a key.
    if (line.size() != 56)
        return std::unexpected(UpdateError{
            UpdateError::Kind::Signature,
            "Встроенный открытый ключ обновлений не похож на ключ minisign: нужна вторая "
            "строка файла .pub из 56 знаков; пересоберите программу с верным ключом"});
    // The length test alone is not enough: 56 characters ending in one '=' decode to 41 bytes,
    // which the size check turns away.
    auto bytes = Base64::decode(line);
    if (!bytes || bytes->size() != kDecodedSize)
        return std::unexpected(UpdateError{
            UpdateError::Kind::Signature,
            "Встроенный открытый ключ обновлений не является ключом minisign в base64 — "
            "пересоберите программу со второй строкой файла .pub издателя"});
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return std::unexpected(
            UpdateError{UpdateError::Kind::Signature,
                        "Встроенный открытый ключ обновлений не является ключом Ed25519 формата "
                        "minisign — пересоберите программу с ключом издателя"});

    MinisignPublicKey key;
    // Bytes 0-1 are the algorithm, 2-9 the id and 10-41 the key; these offsets must stay in step
    // with kDecodedSize.
    std::copy_n(bytes->begin() + 2, key.keyId.size(), key.keyId.begin());
    std::copy_n(bytes->begin() + 10, key.key.size(), key.key.begin());
    return key;
}

}  // namespace ferrybox
