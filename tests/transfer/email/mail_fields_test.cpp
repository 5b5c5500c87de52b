#include <gtest/gtest.h>

#include "transfer/email/mail_address.h"
#include "transfer/email/smtp_server_address.h"

namespace ferrybox {
namespace {

TEST(SmtpServerAddress, ReadsHostAndOptionalPort) {
    struct Row {
        const char* text;
        const char* host;
        int port;
    };
    for (const auto& row : {Row{"mail.example.test", "mail.example.test", 25},
                            Row{"mail.example.test:587", "mail.example.test", 587},
                            Row{"127.0.0.1:2525", "127.0.0.1", 2525},
                            Row{"[::1]:2525", "::1", 2525},
                            Row{"[::1]", "::1", 25},
                            Row{"почта.пример", "почта.пример", 25},
                            Row{"", "", 25}}) {
        auto address = SmtpServerAddress::parse(row.text);
        ASSERT_TRUE(address.has_value()) << row.text;
        EXPECT_EQ(address->host, row.host) << row.text;
        EXPECT_EQ(address->port, row.port) << row.text;
    }
    EXPECT_EQ(SmtpServerAddress::parse("[::1]:25")->urlHost(), "[::1]");
}

TEST(SmtpServerAddress, RefusesWhatIsNoHostAndPort) {
    for (const char* text : {"host:", "host:0", "host:65536", "host:2x", "host:25:26", "a b",
                             "user@host", "host/path", "host?x", "host#x", "[::1", "[::1]x",
                             "[evil@x]", "host\r\n", "ho%41st"}) {
        EXPECT_FALSE(SmtpServerAddress::parse(text).has_value()) << text;
    }
}

TEST(MailAddress, KeepsTheTextWholeAndTakesTheEnvelopeFromAngleBrackets) {
    struct Row {
        const char* text;
        const char* header;
        const char* envelope;
    };
    for (const auto& row : {Row{"office@example.test", "office@example.test", "office@example.test"},
                            Row{" <office@example.test> ", "<office@example.test>", "office@example.test"},
                            Row{"Офис <office@example.test>", "Офис <office@example.test>",
                                "office@example.test"},
                            Row{"a@x, b@y", "a@x, b@y", "a@x, b@y"},
                            Row{"", "", ""}}) {
        auto address = MailAddress::parse(row.text, "адрес");
        ASSERT_TRUE(address.has_value()) << row.text;
        EXPECT_EQ(address->headerText, row.header);
        EXPECT_EQ(address->envelope, row.envelope);
    }
}

TEST(MailAddress, RefusesLineBreaksNulAndStrayBrackets) {
    using namespace std::string_view_literals;
    for (auto text : {"a@x\r\n"sv, "a@x\nb"sv, "a@x\0b"sv, "a@x>"sv, "<a@x"sv, "<a@x> b"sv,
                      "<a@x> <b@y>"sv, "a<b>c@x"sv, ">a@x<"sv}) {
        EXPECT_FALSE(MailAddress::parse(text, "адрес").has_value()) << text;
    }
}

}  // namespace
}  // namespace ferrybox
