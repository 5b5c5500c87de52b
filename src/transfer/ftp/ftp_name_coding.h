#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

// How file and folder names travel on an FTP control connection: UTF-8 where the server lists
// UTF8 in FEAT, otherwise Windows-1251, the code page that servers keeping Russian names
// without UTF8 expect (on Linux and Windows alike). Text here is UTF-8, as everywhere in the
// program.
class FtpNameCoding {
public:
    static FtpNameCoding utf8() { return FtpNameCoding(true); }
    static FtpNameCoding windows1251() { return FtpNameCoding(false); }

    bool isUtf8() const { return m_utf8; }
    // "UTF-8" or "Windows-1251", for messages.
    std::string_view name() const;
    // The bytes to send; nothing when the text holds a character the coding cannot carry.
    std::optional<std::string> toServer(std::string_view text) const;
    // A command line for the wire: what toServer() gives, a character it cannot carry as "?"
    // (names are checked with toServer() before they get here).
    std::string lineToServer(std::string_view text) const;
    // The server's reply as text: its own bytes under UTF-8, decoded from Windows-1251 otherwise,
    // so that a name it repeats reads as the user wrote it.
    std::string fromServer(std::string_view bytes) const;

private:
    explicit FtpNameCoding(bool utf8) : m_utf8(utf8) {}
    bool m_utf8;
};

}  // namespace ferrybox
