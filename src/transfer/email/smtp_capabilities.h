#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ferrybox {

// What the server said it offers in its last answer to EHLO (after STARTTLS, the second one):
// the AUTH mechanisms and the SIZE limit. Fed with the lines of the conversation as libcurl
// passes them by; a new EHLO or HELO starts afresh.
class SmtpCapabilities {
public:
    // A line the client sent.
    void clientLine(std::string_view line);
    // A line of a server reply, without its line break.
    void serverLine(std::string_view line);

    bool offersAuth(std::string_view mechanism) const;
    // The mechanisms as the server listed them, for a message: "CRAM-MD5 DIGEST-MD5", or
    // "ничего" when it listed none.
    std::string authText() const;
    bool offersStartTls() const { return m_startTls; }
    // The largest message the server takes, in bytes; none when it names no limit ("SIZE" alone
    // or "SIZE 0" means no fixed limit).
    std::optional<std::uint64_t> sizeLimit() const { return m_sizeLimit; }

private:
    void keyword(std::string_view text);

    bool m_inEhloReply = false;
    bool m_seenGreetingLine = false;
    std::set<std::string> m_auth;
    bool m_startTls = false;
    std::optional<std::uint64_t> m_sizeLimit;
};

}  // namespace ferrybox
