/*
 * Turns an address typed by the user into the text for the From or To header and the bare address
 * for the SMTP envelope, or into an error that names the field.
 */
#include "transfer/email/mail_address.h"

#include <algorithm>

#include "platform/blanks.h"

namespace ferrybox {
namespace {

TransferError refusal(std::string_view fieldName) {
    return TransferError{TransferError::Kind::Setting,
                         "Поле \"" + std::string(fieldName) +
                             "\" содержит перевод строки, нулевой символ или лишние угловые "
                             "скобки: письмо не отправлено"};
}

}  // namespace

bool hasLineBreakOrNul(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

std::expected<MailAddress, TransferError> MailAddress::parse(std::string_view text,
                                                             std::string_view fieldName) {
    // Checked on the raw text before trimming, so a line break at either end is refused too.
    if (hasLineBreakOrNul(text)) return std::unexpected(refusal(fieldName));
    auto core = Blanks::trim(text);
    auto open = core.find('<');
    auto close = core.find('>');
    // Without brackets the same text serves both uses; empty text is accepted and gives two empty
    // strings.
    if (open == std::string_view::npos && close == std::string_view::npos)
        return MailAddress{std::string(core), std::string(core)};

    // Only one pair, closing the text: the envelope takes what lies between them.
    bool onePairAtTheEnd = open != std::string_view::npos && close == core.size() - 1 &&
                           open < close && core.find('<', open + 1) == std::string_view::npos &&
                           core.find('>', close + 1) == std::string_view::npos;
    if (!onePairAtTheEnd) return std::unexpected(refusal(fieldName));
    // For "Bob <a@x>", open is 4 and close is 8, so three characters from position 5 give "a@x".
    auto inner = Blanks::trim(core.substr(open + 1, close - open - 1));
    return MailAddress{std::string(core), std::string(inner)};
}

}  // namespace ferrybox
