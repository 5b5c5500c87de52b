#include "transfer/email/mail_headers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace ferrybox {
namespace {

// Names that fit in a quoted string and keep the header line short.
constexpr std::size_t kPlainNameLimit = 60;
// Encoded pieces of a long name, each on a folded line of its own.
constexpr std::size_t kEncodedPieceLimit = 60;

bool isPlainNameChar(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }

bool isPlainName(std::string_view name) {
    return !name.empty() && name.size() <= kPlainNameLimit &&
           std::ranges::all_of(name, [](char c) { return isPlainNameChar(static_cast<unsigned char>(c)); });
}

bool isAttributeChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Each element is one character of the encoded value: a plain char or a %XX triplet, so that
// splitting into pieces never cuts a triplet.
std::vector<std::string> percentEncoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> units;
    units.reserve(bytes.size());
    for (char raw : bytes) {
        auto c = static_cast<unsigned char>(raw);
        if (isAttributeChar(c))
            units.emplace_back(1, raw);
        else
            units.push_back({'%', kHex[c >> 4], kHex[c & 0x0f]});
    }
    return units;
}

std::vector<std::string> piecesOf(const std::vector<std::string>& units) {
    std::vector<std::string> pieces(1);
    for (const auto& unit : units) {
        if (pieces.back().size() + unit.size() > kEncodedPieceLimit) pieces.emplace_back();
        pieces.back() += unit;
    }
    return pieces;
}

}  // namespace

std::string mailDateHeader(std::time_t when) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    ::localtime_r(&when, &local);
    long offsetMinutes = local.tm_gmtoff / 60;
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  kDays.at(static_cast<std::size_t>(local.tm_wday)), local.tm_mday,
                  kMonths.at(static_cast<std::size_t>(local.tm_mon)), local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, sign, offsetMinutes / 60,
                  offsetMinutes % 60);
    return text;
}

std::string messageIdHeader(std::string_view domain, std::time_t when) {
    std::random_device random;
    char unique[40];
    std::snprintf(unique, sizeof unique, "%08x%08x.%lld", random(), random(),
                  static_cast<long long>(when));
    return "Message-ID: <" + std::string(unique) + "@" + std::string(domain) + ">";
}

std::string attachmentDisposition(std::string_view fileName) {
    if (isPlainName(fileName))
        return "Content-Disposition: attachment; filename=\"" + std::string(fileName) + "\"";

    auto pieces = piecesOf(percentEncoded(fileName));
    if (pieces.size() == 1)
        return "Content-Disposition: attachment;\r\n filename*=utf-8''" + pieces.front();
    std::string header = "Content-Disposition: attachment";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        header += ";\r\n filename*" + std::to_string(i) + "*=";
        if (i == 0) header += "utf-8''";
        header += pieces[i];
    }
    return header;
}

std::string attachmentContentType(std::string_view fileName) {
    if (isPlainName(fileName)) return "application/octet-stream; name=\"" + std::string(fileName) + "\"";
    return "application/octet-stream";
}

}  // namespace ferrybox
