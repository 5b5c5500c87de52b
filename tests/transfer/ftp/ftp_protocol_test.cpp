/*
 * Checks how FtpProtocol is derived from the two settings ftpProtocol and ftpTls, which default
 * port follows from it, and that choose() writes the settings in a form that of() reads back as
 * the same kind.
 */
#include "transfer/ftp/ftp_protocol.h"

#include <gtest/gtest.h>

#include "settings/live_settings.h"
#include "transfer/ftp/ftp_address.h"

namespace ferrybox {
namespace {

using Kind = FtpProtocol::Kind;

struct ProtocolCase {
    // GoogleTest finds this by argument lookup and names a failing case by its two inputs instead
    // of dumping its bytes.
    friend void PrintTo(const ProtocolCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(testCase.protocol) << " TLS=" << testCase.tls;
    }
    std::string protocol;
    bool tls;
    Kind kind;
    int port;
};

class FtpProtocolOfSettings : public ::testing::TestWithParam<ProtocolCase> {};

// The protocol name is matched without regard to case or surrounding blanks, as " SFTP\t" shows.
TEST_P(FtpProtocolOfSettings, IsReadFromProtocolAndTlsWithItsOwnDefaultPort) {
    LiveSettings settings;
    settings.ftpProtocol = GetParam().protocol;
    settings.ftpTls = GetParam().tls;
    auto protocol = FtpProtocol::of(settings);
    ASSERT_TRUE(protocol) << protocol.error().message;
    EXPECT_EQ(protocol->kind(), GetParam().kind);
    EXPECT_EQ(protocol->defaultPort(), GetParam().port);
    EXPECT_EQ(FtpAddress::parse("host", protocol->defaultPort())->port, GetParam().port);
    // A port written in the address wins over the default: 2200 stays 2200 for 21 and for 22.
    EXPECT_EQ(FtpAddress::parse("host:2200", protocol->defaultPort())->port, 2200);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpProtocolOfSettings,
    ::testing::Values(ProtocolCase{"", false, Kind::Ftp, 21},
                      ProtocolCase{"", true, Kind::Ftps, 21},
                      ProtocolCase{"sftp", false, Kind::Sftp, 22},
                      // SFTP has its own encryption: a TLS=1 left from FTPS does not count.
                      ProtocolCase{"sftp", true, Kind::Sftp, 22},
                      ProtocolCase{" SFTP\t", false, Kind::Sftp, 22}));

TEST(FtpProtocol, AnUnknownProtocolWrittenByHandIsASetUpFault) {
    LiveSettings settings;
    settings.ftpProtocol = "scp";
    auto protocol = FtpProtocol::of(settings);
    ASSERT_FALSE(protocol);
    // The message must quote the value so that the user can find it in the settings.
    EXPECT_NE(protocol.error().message.find("'scp'"), std::string::npos);
}

// The window's three choices come back as they were chosen, and FTP and FTPS leave
// FTP/Protocol empty so a file that never held SFTP is saved as before.
TEST(FtpProtocol, EachChoiceOfTheWindowReadsBackAsChosen) {
    for (Kind kind : {Kind::Sftp, Kind::Ftps, Kind::Ftp}) {
        // Starts with both settings filled, so choose() must also clear what does not belong to
        // the kind: both for Ftp, the protocol for Ftps, the TLS flag for Sftp.
        LiveSettings settings;
        settings.ftpTls = true;
        settings.ftpProtocol = "sftp";
        FtpProtocol::choose(settings, kind);
        EXPECT_EQ(FtpProtocol::of(settings)->kind(), kind);
        EXPECT_EQ(settings.ftpProtocol.empty(), kind != Kind::Sftp);
        EXPECT_EQ(settings.ftpTls, kind == Kind::Ftps);
    }
}

}  // namespace
}  // namespace ferrybox
