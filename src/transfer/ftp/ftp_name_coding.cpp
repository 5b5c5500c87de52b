/*
 * Converts between the program's UTF-8 and the server's coding: under UTF-8 text passes through
 * unchanged, while Windows-1251 has a strict conversion that may return nothing and a lenient one
 * for whole lines.
 */
#include "transfer/ftp/ftp_name_coding.h"

#include "platform/code_page_1251.h"

namespace ferrybox {

std::string_view FtpNameCoding::name() const { return m_utf8 ? "UTF-8" : "Windows-1251"; }

std::optional<std::string> FtpNameCoding::toServer(std::string_view text) const {
    if (m_utf8) return std::string(text);
    return CodePage1251::fromUtf8Exactly(text);
}

std::string FtpNameCoding::lineToServer(std::string_view text) const {
    return m_utf8 ? std::string(text) : CodePage1251::fromUtf8(text);
}

std::string FtpNameCoding::fromServer(std::string_view bytes) const {
    return m_utf8 ? std::string(bytes) : CodePage1251::toUtf8(bytes);
}

}  // namespace ferrybox
