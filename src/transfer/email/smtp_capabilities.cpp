/*
 * Gathers what an SMTP server offers from the lines of the session, fed in the order they pass. An
 * EHLO or HELO given to clientLine() drops what was known and opens a reply; serverLine() then
 * hands the 250 lines after the first to keyword(), which fills the mechanisms, the STARTTLS flag
 * and the size limit. The reply's last line, or another client command, ends the collecting, so
 * later replies change nothing.
 */
#include "transfer/email/smtp_capabilities.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace ferrybox {
namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return result;
}

// The views point into text, so they are valid only as long as its buffer.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        auto start = text.find_first_not_of(" \t");
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // With no blank left, find_first_of() gives npos, which min() cuts to the length of the
        // text.
        auto end = std::min(text.find_first_of(" \t"), text.size());
        result.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return result;
}

// The command must be given in upper case. "ehlo host" and a bare "EHLO" match, "EHLOX" does not.
bool startsWithCommand(std::string_view line, std::string_view command) {
    return line.size() >= command.size() && upper(line.substr(0, command.size())) == command &&
           (line.size() == command.size() || line[command.size()] == ' ');
}

}  // namespace

void SmtpCapabilities::clientLine(std::string_view line) {
    if (startsWithCommand(line, "EHLO") || startsWithCommand(line, "HELO")) {
        m_inEhloReply = true;
        m_auth.clear();
        m_startTls = false;
        m_sizeLimit.reset();
    } else {
        m_inEhloReply = false;
    }
}

void SmtpCapabilities::serverLine(std::string_view line) {
    if (!m_inEhloReply || line.size() < 3) return;
    // "250-KEYWORD ..." continues the reply and "250 KEYWORD" ends it; the first line names the
    // server, not a capability.
    bool last = line.size() == 3 || line[3] != '-';
    if (line.starts_with("250") && line.size() > 4 && m_seenGreetingLine) keyword(line.substr(4));
    m_seenGreetingLine = true;
    if (last) {
        m_inEhloReply = false;
        m_seenGreetingLine = false;
    }
}

void SmtpCapabilities::keyword(std::string_view text) {
    auto parts = words(text);
    if (parts.empty()) return;
    auto name = upper(parts.front());
    // "AUTH=LOGIN PLAIN" is the form of servers from before the standard.
    if (name.starts_with("AUTH=")) {
        parts.front() = parts.front().substr(5);
        name = "AUTH";
    } else if (name == "AUTH") {
        parts.erase(parts.begin());
    }
    if (name == "AUTH") {
        // An empty piece comes from "AUTH= LOGIN", where a blank follows the equals sign.
        for (auto mechanism : parts)
            if (!mechanism.empty()) m_auth.insert(upper(mechanism));
    } else if (name == "STARTTLS") {
        m_startTls = true;
    } else if (name == "SIZE" && parts.size() > 1) {
        std::uint64_t limit = 0;
        auto [end, error] =
            std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), limit);
        // The whole word must be a number that fits 64 bits: "SIZE 1000" sets a limit, "SIZE 10M"
        // stops at the M and sets none.
        if (error == std::errc() && end == parts[1].data() + parts[1].size() && limit > 0)
            m_sizeLimit = limit;
    }
}

bool SmtpCapabilities::offersAuth(std::string_view mechanism) const {
    return m_auth.contains(upper(mechanism));
}

std::string SmtpCapabilities::authText() const {
    if (m_auth.empty()) return "ничего";
    std::string text;
    for (const auto& mechanism : m_auth) text += (text.empty() ? "" : " ") + mechanism;
    return text;
}

}  // namespace ferrybox
