#include "transfer/email/email_connection_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "smtp_test_server.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = EmailTestOutcome::Kind;

const PasswordCodec kCodec("Ab12Cd");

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

TEST(EmailConnectionCheck, AMissingExportFolderStopsTheTestBeforeAnyConnection) {
    test::SmtpTestServer server;
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    settings.exportDir = (exportDir / "gone").string();

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, (EmailTestOutcome{Kind::ExportDirMissing,
                                          "Директория " + settings.exportDir + " не существует!"}));
    EXPECT_TRUE(server.commands().empty());
}

TEST(EmailConnectionCheck, WithTheAuthBoxOffAnyAnsweringServerPasses) {
    // TLS wanted, a server that needs a login, a wrong password: none of it is tried.
    test::SmtpTestServer server({"--require-auth"});
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    settings.smtpAuth = false;
    settings.smtpSsl = true;
    settings.smtpPassBox = "wrong";

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, (EmailTestOutcome{Kind::Passed, "Все Ок!"})) << server.log();
    EXPECT_THAT(server.commands(), ElementsAre(::testing::StartsWith("EHLO "), "QUIT"));
}

struct AuthCase {
    const char* name;
    std::vector<std::string> serverOptions;
    bool useTlsCertificate;
    bool ssl;
    const char* passwordBox;  // "/HIDE/" takes the stored "secret"
    Kind kind;
    const char* text;  // part of the outcome's text
    bool loggedIn;
};

class EmailConnectionAuthTest : public ::testing::TestWithParam<AuthCase> {};

TEST_P(EmailConnectionAuthTest, SwitchesToTlsAndLogsInOnlyWithTheAuthBox) {
    const auto& row = GetParam();
    auto options = row.serverOptions;
    if (row.useTlsCertificate) {
        auto tls = test::tlsOptions("localhost");
        options.insert(options.end(), tls.begin(), tls.end());
    }
    test::SmtpTestServer server(options);
    test::TempDir exportDir;
    auto settings = settingsFor(server, exportDir);
    settings.smtpSsl = row.ssl;
    settings.smtpPassBox = row.passwordBox;

    auto outcome = EmailConnectionCheck(settings, kCodec).run();

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, row.kind) << outcome->text << "\n" << server.log();
    EXPECT_THAT(outcome->text, HasSubstr(row.text));
    EXPECT_EQ(server.received("<login LOGIN accepted"), row.loggedIn)
        << ::testing::PrintToString(server.commands());
    EXPECT_FALSE(server.received("MAIL"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmailConnectionAuthTest,
    ::testing::Values(
        AuthCase{"StarttlsAndLogin", {}, true, true, "/HIDE/", Kind::Passed, "Все Ок!", true},
        AuthCase{
            "UnsavedPasswordInTheBox", {}, false, false, "secret", Kind::Passed, "Все Ок!", true},
        AuthCase{"WrongPassword", {}, false, false, "wrong", Kind::Failed, "535", false},
        AuthCase{"NoStarttlsOnOffer", {}, false, true, "/HIDE/", Kind::Failed, "", false},
        AuthCase{"PlainOnlyMeansNoLogin",
                 {"--auth", "PLAIN"},
                 false,
                 false,
                 "/HIDE/",
                 Kind::Passed,
                 "Все Ок!",
                 false}),
    [](const auto& testCase) { return testCase.param.name; });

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
