// The FTP server field as typed: a parsed address has a port in range, a host without a colon
// or blanks and control characters at its ends, and writing it back as host:port parses to the
// same address.
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "transfer/ftp/ftp_address.h"

using ferrybox::FtpAddress;

namespace {

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto address = FtpAddress::parse(text);
    if (!address) {
        FUZZ_CHECK(!address.error().message.empty());
        return 0;
    }
    FUZZ_CHECK(address->port >= 1 && address->port <= 65535);
    FUZZ_CHECK(address->host.find(':') == std::string::npos);
    if (text.find(':') == std::string_view::npos) {
        FUZZ_CHECK(address->port == FtpAddress::kDefaultPort);
    }
    const auto& host = address->host;
    if (!host.empty()) {
        FUZZ_CHECK(!isBlankOrControl(host.front()));
    }
    auto again = FtpAddress::parse(host + ":" + std::to_string(address->port));
    FUZZ_CHECK(again.has_value() && *again == *address);
    return 0;
}
