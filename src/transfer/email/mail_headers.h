#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace ferrybox {

// Header lines of the outgoing message, each ready for libcurl's header lists (no CR LF at the
// end; a long line is folded inside).

// "Date: Tue, 04 Jun 2024 09:05:00 +0300", local time, English names whatever the locale.
std::string mailDateHeader(std::time_t when);

// "Message-ID: <random.time@domain>".
std::string messageIdHeader(std::string_view domain, std::time_t when);

// "From: ..." or "To: ..." for an address as typed. A display name that is not plain ASCII
// ("Филиал <branch@x>") goes as RFC 2047 encoded words, folded, so the header stays 7-bit;
// everything else is kept as typed.
std::string mailboxHeader(std::string_view field, std::string_view typed);

// "Content-Disposition: attachment; filename=..." for a file name in the file system's bytes
// (UTF-8). Plain ASCII names go quoted; any other name goes percent-encoded as RFC 2231 says,
// split into numbered pieces when long, so no raw CR, LF or quote ever reaches the header.
std::string attachmentDisposition(std::string_view fileName);

// The content type of an attachment with the name repeated for older readers, which know
// neither RFC 2231 nor UTF-8: quoted where it is plain, as RFC 2047 encoded words otherwise.
std::string attachmentContentType(std::string_view fileName);

}  // namespace ferrybox
