/*
 * Runs the email connection test against a local SMTP test server and compares its verdict with
 * what a real delivery achieves. settingsFor aims the settings at that server and a temporary
 * export folder, withCertificate adds the TLS options, and the parameter tables vary the server's
 * offer, the authentication box and the password. The login suite reads the outcome first and then
 * the server's record of commands, which shows whether a login was accepted and that no mail was
 * begun. The agreement suite runs the check and then a delivery with the same settings against the
 * same server, so both meet the same offer.
 */
#include "transfer/email/email_connection_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "smtp_test_server.h"
#include "support/temp_dir.h"
#include "transfer/email/email_channel.h"
#include "transfer/folder_files_of.h"

namespace ferrybox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = EmailTestOutcome::Kind;

// The settings and the classes under test have to share one codec: settingsFor stores the password
// encoded with it, and the check must get "secret" back from that stored form.
const PasswordCodec kCodec("Ab12Cd");

// Gives settings that can log in, which each test then changes in the one or two fields it is
// about. The box holds the placeholder, so the stored password is used until a test overwrites
// smtpPassBox. The CA file lets the client verify the test server's certificate once TLS is on.
// Only the address and the path go into the settings, so the caller keeps the server and the
// folder alive during the run.
LiveSettings settingsFor(const test::SmtpTestServer& server, const test::TempDir& exportDir) {
    LiveSettings settings;
    settings.exportDir = exportDir.path().string();
    settings.smtpServer = server.address();
    settings.smtpLogin = "user";
    settings.smtpAuth = true;
    settings.smtpPassStored = kCodec.encode("secret");
    settings.smtpPassBox = kPasswordPlaceholder;
    settings.smtpCaFile = test::TestCertificates::get().file("ca.pem").string();
    return settings;
}

// Server options, with STARTTLS offered on the localhost certificate where asked for.
std::vector<std::string> withCertificate(std::vector<std::string> options, bool certificate) {
    if (!certificate) return options;
    auto tls = test::tlsOptions("localhost");
    options.insert(options.end(), tls.begin(), tls.end());
    return options;
}

TEST(EmailConnectionCheck, AMissingExportFolderStopsTheTestBeforeAnyConnection) {
    test::SmtpTestServer server;
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    // A name inside the fresh temporary folder that nothing creates, so it is sure to be absent.
    settings.exportDir = (exportDir / "gone").string();

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    // A missing folder is a normal outcome with its own kind and text, not an error; compare the
    // undecodable password at the end, which yields no outcome.
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, (EmailTestOutcome{Kind::ExportDirMissing,
                                          "Директория " + settings.exportDir + " не существует!"}));
    // Not even a greeting command reached the server, which shows that the folder is looked at
    // before the network is used.
    EXPECT_TRUE(server.commands().empty());
}

// One row: what the server offers, what the settings say, and what must come out. The server
// options and the certificate flag go through withCertificate; ssl, authBox and passwordBox
// overwrite the fields set by settingsFor.
struct AuthCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool useTlsCertificate;
    bool ssl;
    bool authBox;
    const char* passwordBox;  // "/HIDE/" takes the stored "secret"
    Kind kind;
    const char* text;   // part of the outcome's text
    const char* login;  // the mechanism of an accepted login; empty: none accepted
};

class EmailConnectionAuthTest : public ::testing::TestWithParam<AuthCase> {};

TEST_P(EmailConnectionAuthTest, SwitchesToTlsAndLogsInAsADeliveryWould) {
    const auto& row = GetParam();
    test::SmtpTestServer server(withCertificate(row.serverOptions, row.useTlsCertificate));
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    settings.smtpSsl = row.ssl;
    settings.smtpAuth = row.authBox;
    settings.smtpPassBox = row.passwordBox;

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, row.kind) << outcome->text << "\n" << server.log();
    // The text is matched as a part, so "535" finds the server's reply code inside a longer
    // message, and a row with an empty text leaves the wording open.
    EXPECT_THAT(outcome->text, HasSubstr(row.text));
    // A std::string is needed for the joining and the empty() call below. For a row with "LOGIN"
    // the record is searched for "<login LOGIN accepted".
    const std::string login = row.login;
    EXPECT_EQ(server.received("<login " + login + " accepted"), !login.empty())
        << ::testing::PrintToString(server.commands());
    // MAIL opens the envelope of a message. The check has to end before it, or pressing the test
    // button would start a real mail.
    EXPECT_FALSE(server.received("MAIL"));
}

// The rows are best read in pairs. With "--auth none" the same server fails the check when the box
// is on and passes it when the box is off, while a wrong password fails with the box off too.
// Asking for TLS passes with a certificate and fails without one, where the server has no STARTTLS
// to offer. The row names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailConnectionAuthTest,
    ::testing::Values(
        AuthCase{
            "StarttlsAndLogin", {}, true, true, true, "/HIDE/", Kind::Passed, "Все Ок!", "LOGIN"},
        AuthCase{"UnsavedPasswordInTheBox",
                 {},
                 false,
                 false,
                 true,
                 "secret",
                 Kind::Passed,
                 "Все Ок!",
                 "LOGIN"},
        AuthCase{"WrongPassword", {}, false, false, true, "wrong", Kind::Failed, "535", ""},
        AuthCase{"NoStarttlsOnOffer", {}, false, true, true, "/HIDE/", Kind::Failed, "", ""},
        AuthCase{"PlainOnlyLogsInWithPlain",
                 {"--auth", "PLAIN"},
                 false,
                 false,
                 true,
                 "/HIDE/",
                 Kind::Passed,
                 "Все Ок!",
                 "PLAIN"},
        // The box no longer lets the test skip what a delivery does.
        AuthCase{"AuthBoxOffStillTriesThePassword",
                 {},
                 false,
                 false,
                 false,
                 "wrong",
                 Kind::Failed,
                 "535",
                 ""},
        AuthCase{"AuthBoxOffStillSwitchesToTls",
                 {},
                 true,
                 true,
                 false,
                 "/HIDE/",
                 Kind::Passed,
                 "Все Ок!",
                 "LOGIN"},
        AuthCase{"NoAuthWithTheAuthBoxFails",
                 {"--auth", "none"},
                 false,
                 false,
                 true,
                 "/HIDE/",
                 Kind::Failed,
                 "сервер не предлагает вход AUTH LOGIN или AUTH PLAIN (предлагает: ничего)",
                 ""},
        AuthCase{"NoAuthWithoutTheAuthBoxPasses",
                 {"--auth", "none"},
                 false,
                 false,
                 false,
                 "/HIDE/",
                 Kind::Passed,
                 "Все Ок!",
                 ""}),
    [](const auto& testCase) { return testCase.param.name; });

// Describes the server alone; the state of the authentication box comes from the other half of the
// parameter tuple.
struct ServerCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool useTlsCertificate;
};

class EmailCheckAgreesWithDelivery : public ::testing::TestWithParam<std::tuple<ServerCase, bool>> {
};

// "Все Ок!" means a delivery with the same settings gets in, and a failed test means it does
// not, whatever login the server offers and whatever the authentication box says.
TEST_P(EmailCheckAgreesWithDelivery, PassesExactlyWhereADeliveryGoesThrough) {
    const auto& [row, authBox] = GetParam();
    test::SmtpTestServer server(withCertificate(row.serverOptions, row.useTlsCertificate));
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    settings.smtpAuth = authBox;
    // Both addresses and the file below are there for the delivery, which needs something to send;
    // the login suite above runs without them.
    settings.emailFrom = "branch@example.test";
    settings.emailTo = "office@example.test";
    test::writeFile(exportDir / "F1.txt", "report");

    auto outcome = EmailConnectionCheck(settings, kCodec).run();
    SendLog log;
    auto delivered = EmailChannel(settings, kCodec)
                         .deliver(log, test::FolderFilesOf({exportDir / "F1.txt"}), nullptr);

    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(delivered.has_value());
    // The table holds no expected verdict: the two results are compared with each other, so a row
    // also agrees when both fail.
    EXPECT_EQ(outcome->kind == Kind::Passed, *delivered)
        << outcome->text << "\n"
        << ::testing::PrintToString(log.lines()) << server.log();
    // Where the delivery broke off over the login, the user must read the same sentence from the
    // test as from the log. Other failures may be worded differently. Calling back() relies on a
    // failed delivery having logged at least one line.
    if (!*delivered && log.lines().back().find("AUTH") != std::string::npos) {
        EXPECT_EQ(outcome->text, log.lines().back());
    }
}

// Combine crosses the six servers with both states of the box, giving twelve runs.
INSTANTIATE_TEST_SUITE_P(
    Servers, EmailCheckAgreesWithDelivery,
    ::testing::Combine(::testing::Values(ServerCase{"LoginAndPlain", {}, false},
                                         ServerCase{"PlainOnly", {"--auth", "PLAIN"}, false},
                                         ServerCase{"PlainOnlyAndRequired",
                                                    {"--auth", "PLAIN", "--require-auth"},
                                                    false},
                                         ServerCase{"NoAuth", {"--auth", "none"}, false},
                                         ServerCase{"CramMd5Only", {"--auth", "CRAM-MD5"}, false},
                                         ServerCase{"AuthOnlyAfterStarttls", {}, true}),
                       ::testing::Bool()),
    [](const auto& testCase) {
        // Both parts go into the name, as in "PlainOnlyAuthBoxOff", since each server appears
        // twice and test names must differ.
        return std::string(std::get<0>(testCase.param).name) +
               (std::get<1>(testCase.param) ? "AuthBoxOn" : "AuthBoxOff");
    });

// No server is started, because the run has to end at the password. The folder exists, so the
// folder check does not end it earlier, and the placeholder in the box makes the stored text the
// one that is decoded.
TEST(EmailConnectionCheck, AnUndecodableStoredPasswordIsAnError) {
    test::TempDir exportDir;
    LiveSettings settings;
    settings.exportDir = exportDir.path().string();
    settings.smtpPassBox = kPasswordPlaceholder;
    settings.smtpPassStored = "1x2";

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    EXPECT_FALSE(outcome.has_value());
}

}  // namespace
}  // namespace ferrybox
