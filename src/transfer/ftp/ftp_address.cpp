/*
 * Splits the server text from the settings into a host and a port. parse() trims the text, cuts it
 * at the first colon and hands the rest to parsePort(), whose error it passes on unchanged. For
 * example, " ftp.local:2121 " gives host "ftp.local" and port 2121.
 */
#include "transfer/ftp/ftp_address.h"

#include <algorithm>
#include <charconv>

namespace ferrybox {
namespace {

// Compared as unsigned, because bytes of 128 and above may be negative as char and would be
// trimmed as control characters.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view trimmed(std::string_view text) {
    auto first = std::find_if_not(text.begin(), text.end(), isBlankOrControl);
    // The backward search stops at first, so a text of blanks alone gives an empty view.
    auto last =
        std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isBlankOrControl);
    return {first, last.base()};
}

std::expected<int, TransferError> parsePort(std::string_view text) {
    // Digits only: from_chars alone would take a leading "-" and stop quietly at a letter.
    bool allDigits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
    int port = 0;
    if (!allDigits ||
        std::from_chars(text.data(), text.data() + text.size(), port).ec != std::errc{}) {
        return std::unexpected(TransferError{
            TransferError::Kind::Setting,
            "Порт '" + std::string(text) + "' в адресе FTP-сервера не является целым числом"});
    }
    // 70000 is refused here; a number too large for int already failed in from_chars and gets the
    // message above.
    if (port < 1 || port > 65535) {
        return std::unexpected(TransferError{
            TransferError::Kind::Setting,
            "Порт '" + std::string(text) + "' в адресе FTP-сервера вне пределов от 1 до 65535"});
    }
    return port;
}

}  // namespace

std::expected<FtpAddress, TransferError> FtpAddress::parse(std::string_view text, int defaultPort) {
    auto address = trimmed(text);
    auto colon = address.find(':');
    if (colon == std::string_view::npos) return FtpAddress{std::string(address), defaultPort};
    // "host:" gives an empty port text and "host:21:5" gives "21:5"; parsePort() refuses both.
    auto port = parsePort(address.substr(colon + 1));
    if (!port) return std::unexpected(port.error());
    return FtpAddress{std::string(address.substr(0, colon)), *port};
}

}  // namespace ferrybox
