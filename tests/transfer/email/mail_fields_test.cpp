#include <gtest/gtest.h>

#include "transfer/email/mail_address.h"
#include "transfer/email/mail_headers.h"
#include "transfer/email/smtp_server_address.h"

namespace ferrybox {
namespace {

TEST(SmtpServerAddress, ReadsHostAndOptionalPort) {
    struct Row {
        const char* text;
        const char* host;
        int port;
    };
    for (const auto& row :
         {Row{"mail.example.test", "mail.example.test", 25},
          Row{"mail.example.test:587", "mail.example.test", 587},
          Row{"127.0.0.1:2525", "127.0.0.1", 2525}, Row{"[::1]:2525", "::1", 2525},
          Row{"[::1]", "::1", 25}, Row{"почта.пример", "почта.пример", 25}, Row{"", "", 25}}) {
        auto address = SmtpServerAddress::parse(row.text);
        ASSERT_TRUE(address.has_value()) << row.text;
        EXPECT_EQ(address->host, row.host) << row.text;
        EXPECT_EQ(address->port, row.port) << row.text;
    }
    EXPECT_EQ(SmtpServerAddress::parse("[::1]:25")->urlHost(), "[::1]");
}

TEST(SmtpServerAddress, RefusesWhatIsNoHostAndPort) {
    for (const char* text :
         {"host:", "host:0", "host:65536", "host:2x", "host:25:26", "a b", "user@host", "host/path",
          "host?x", "host#x", "[::1", "[::1]x", "[evil@x]", "host\r\n", "ho%41st"}) {
        EXPECT_FALSE(SmtpServerAddress::parse(text).has_value()) << text;
    }
}

TEST(MailAddress, KeepsTheTextWholeAndTakesTheEnvelopeFromAngleBrackets) {
    struct Row {
        const char* text;
        const char* header;
        const char* envelope;
    };
    for (const auto& row :
         {Row{"office@example.test", "office@example.test", "office@example.test"},
          Row{" <office@example.test> ", "<office@example.test>", "office@example.test"},
          Row{"Офис <office@example.test>", "Офис <office@example.test>", "office@example.test"},
          Row{"a@x, b@y", "a@x, b@y", "a@x, b@y"}, Row{"", "", ""}}) {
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

TEST(MailHeaders, EncodeWhatIsNoPlainAsciiAsEncodedWords) {
    struct Row {
        std::string header;
        std::string expected;
    };
    for (const auto& row : {
             Row{mailboxHeader("From", "branch@example.test"), "From: branch@example.test"},
             Row{mailboxHeader("From", "Branch <b@x>"), "From: Branch <b@x>"},
             Row{mailboxHeader("To", "a@x, b@y"), "To: a@x, b@y"},
             Row{mailboxHeader("From", "Филиал <b@x>"),
                 "From: =?utf-8?B?0KTQuNC70LjQsNC7?=\r\n <b@x>"},
             Row{mailboxHeader("From", " \"Филиал\"  <b@x>"),
                 "From: =?utf-8?B?0KTQuNC70LjQsNC7?=\r\n <b@x>"},
             Row{attachmentContentType("F1.dbf"), "application/octet-stream; name=\"F1.dbf\""},
             Row{attachmentContentType("отчёт.txt"),
                 "application/octet-stream;\r\n name=\"=?utf-8?B?0L7RgtGH0ZHRgi50eHQ=?=\""},
         }) {
        EXPECT_EQ(row.header, row.expected);
    }
}

TEST(MailHeaders, FoldLongNamesIntoShortSevenBitLines) {
    std::string name = "Z";
    for (int i = 0; i < 20; ++i) name += "отчёт";
    for (const auto& header :
         {mailboxHeader("To", name + " <office@x>"), attachmentContentType(name + ".txt")}) {
        std::size_t lines = 0;
        for (std::size_t start = 0; start <= header.size(); ++lines) {
            auto end = std::min(header.find("\r\n", start), header.size());
            auto line = header.substr(start, end - start);
            EXPECT_LE(line.size(), 78u) << line;
            // Readers accept encoded words of up to 75 characters.
            auto word = line.find("=?utf-8?B?");
            if (word != std::string::npos) {
                EXPECT_LE(line.find("?=", word) + 2 - word, 75u) << line;
            }
            start = end + 2;
        }
        EXPECT_GE(lines, 5u) << header;
        for (unsigned char c : header) EXPECT_LT(c, 0x80) << header;
    }
}

}  // namespace
}  // namespace ferrybox
