/*
 * Checks how FtpAddress::parse splits a "host:port" text. One table lists texts that must parse
 * and the other texts whose port must be refused, each feeding a single parameterized test, so a
 * new case is a new row. Error messages are compared in full, so rewording one means changing it
 * here too.
 */
#include "transfer/ftp/ftp_address.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

struct AddressCase {
    // GoogleTest finds this through the argument type and shows the quoted text in place of a byte
    // dump.
    friend void PrintTo(const AddressCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(testCase.text);
    }
    std::string text;
    std::string host;
    int port;
};

class FtpAddressSplit : public ::testing::TestWithParam<AddressCase> {};

TEST_P(FtpAddressSplit, GivesHostAndPort) {
    auto address = FtpAddress::parse(GetParam().text);
    // Stops here on an error, since *address below is valid only when there is a value.
    ASSERT_TRUE(address) << address.error().message;
    EXPECT_EQ(*address, (FtpAddress{GetParam().host, GetParam().port}));
}

// Without a port the result is 21, even for an empty text. Leading zeros stay decimal: "0021" is
// 21, not octal 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpAddressSplit,
    ::testing::Values(AddressCase{"ftp.example.test", "ftp.example.test", 21},
                      AddressCase{"ftp.example.test:2121", "ftp.example.test", 2121},
                      AddressCase{" \t192.168.0.5:21\r\n ", "192.168.0.5", 21},
                      // Only the ends are trimmed: a blank before the colon stays in the host.
                      AddressCase{"host :2121", "host ", 2121}, AddressCase{"", "", 21},
                      AddressCase{"h:1", "h", 1}, AddressCase{"h:65535", "h", 65535},
                      AddressCase{"h:0021", "h", 21}, AddressCase{"Сервер:21", "Сервер", 21}));

struct BadPortCase {
    friend void PrintTo(const BadPortCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(testCase.text);
    }
    std::string text;
    // Starts after the first colon, so "host:21:22" gives "21:22"; "host: " gives "", its blank
    // trimmed.
    std::string port;  // as the message quotes it
    // Picks the ending of the message. 0 and 65536 are read as numbers outside the range, while
    // 99999999999 is expected to be reported as no integer at all.
    bool outOfRange = false;
};

class FtpAddressBadPort : public ::testing::TestWithParam<BadPortCase> {};

TEST_P(FtpAddressBadPort, IsAnErrorNamingTheText) {
    auto address = FtpAddress::parse(GetParam().text);
    ASSERT_FALSE(address);
    EXPECT_EQ(address.error().message, "Порт '" + GetParam().port + "' в адресе FTP-сервера " +
                                           (GetParam().outOfRange ? "вне пределов от 1 до 65535"
                                                                  : "не является целым числом"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpAddressBadPort,
    ::testing::Values(BadPortCase{"host:", ""}, BadPortCase{"host: ", ""},
                      BadPortCase{"host:21:22", "21:22"}, BadPortCase{"host:2 1", "2 1"},
                      BadPortCase{"host:-21", "-21"}, BadPortCase{"host:+21", "+21"},
                      BadPortCase{"host:0x15", "0x15"},
                      BadPortCase{"host:99999999999", "99999999999"},
                      BadPortCase{"host:0", "0", true}, BadPortCase{"host:65536", "65536", true}));

}  // namespace
}  // namespace ferrybox
