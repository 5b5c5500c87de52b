/*
 * Turns the text of a server setting into a host and port, and back into the forms used in URLs
 * and messages. parse() splits at the closing bracket or the first colon, checks the host's
 * characters and passes what follows the colon to parsePort(). A refusal carries the whole text as
 * entered, not just the part that failed.
 */
#include "transfer/email/smtp_server_address.h"

#include <algorithm>
#include <charconv>

#include "transfer/display_path.h"

namespace ferrybox {
namespace {

constexpr int kDefaultSmtpPort = 25;

bool isHostNameChar(unsigned char c) {
    // Bytes above ASCII are let through for internationalised names; libcurl converts them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c >= 0x80;
}

// Checks characters only, not the form of the address; the dot allows for an IPv4 tail.
bool isIpv6Char(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
           c == '.';
}

TransferError refusal(std::string_view text) {
    // Shown as a path would be, so a line break typed into the box stays on one log line.
    return TransferError{
        TransferError::Kind::Setting,
        "Адрес smtp сервера \"" + DisplayPath(std::string(text)) +
            "\" не годится: допустимы имя или IP-адрес сервера и, через двоеточие, номер порта"};
}

// from_chars() stops at the first character that is no digit, so the end check refuses "25x"; a
// number too large for int fails by its error code, and "-1" by the range.
std::expected<int, TransferError> parsePort(std::string_view portText, std::string_view whole) {
    int port = 0;
    auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || error != std::errc{} || end != portText.data() + portText.size() ||
        port < 1 || port > 65535)
        return std::unexpected(refusal(whole));
    return port;
}

}  // namespace

std::expected<SmtpServerAddress, TransferError> SmtpServerAddress::parse(std::string_view text) {
    SmtpServerAddress address;
    std::string_view rest;
    if (text.starts_with('[')) {
        auto close = text.find(']');
        if (close == std::string_view::npos) return std::unexpected(refusal(text));
        auto inside = text.substr(1, close - 1);
        if (inside.empty() || !std::ranges::all_of(inside, [](char c) {
                return isIpv6Char(static_cast<unsigned char>(c));
            }))
            return std::unexpected(refusal(text));
        address.host = std::string(inside);
        rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::unexpected(refusal(text));
    } else {
        // An IPv6 address without brackets does not pass: "a:b:c" splits at its first colon, and
        // the port text "b:c" is no number.
        auto colon = text.find(':');
        auto hostPart = text.substr(0, colon);
        if (!std::ranges::all_of(
                hostPart, [](char c) { return isHostNameChar(static_cast<unsigned char>(c)); }))
            return std::unexpected(refusal(text));
        address.host = std::string(hostPart);
        if (colon != std::string_view::npos) rest = text.substr(colon);
    }
    if (!rest.empty()) {
        // rest begins with the colon in both branches, so "host:" gives an empty port text and is
        // refused.
        auto port = parsePort(rest.substr(1), text);
        if (!port) return std::unexpected(port.error());
        address.port = *port;
    } else {
        address.port = kDefaultSmtpPort;
    }
    return address;
}

std::string SmtpServerAddress::urlHost() const {
    // parse() lets a colon into host only from inside brackets, so here it marks an IPv6 address.
    if (host.find(':') != std::string::npos) return "[" + host + "]";
    return host;
}

std::string SmtpServerAddress::shown() const { return urlHost() + ":" + std::to_string(port); }

}  // namespace ferrybox
