/*
 * Checks the text handling around a mail without any server: reading the server address and the
 * mailbox fields, building headers, following the server's EHLO reply and sharing files out over
 * messages. Most tests walk a table of inputs and expected results and print the row or the text
 * when one differs. The parsers return no value for input they refuse, so a test asserts that a
 * value is there before it reads the fields. The header tests hold the output to seven-bit lines
 * of at most 78 characters, joined by a line break and a space.
 */
#include <gtest/gtest.h>

#include "transfer/email/mail_address.h"
#include "transfer/email/mail_headers.h"
#include "transfer/email/message_split.h"
#include "transfer/email/smtp_capabilities.h"
#include "transfer/email/smtp_server_address.h"

namespace ferrybox {
namespace {

// Without a port the result is 25. Square brackets keep the colons of an IPv6 address apart from
// the one before the port: "[::1]:2525" gives the host "::1" and the port 2525. Empty text is
// accepted and gives an empty host, so a caller that needs a server has to test for that itself.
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
    // The host is stored without brackets, but a URL needs them around an IPv6 address, so urlHost
    // puts them back.
    EXPECT_EQ(SmtpServerAddress::parse("[::1]:25")->urlHost(), "[::1]");
}

// A port, once the colon is there, must be digits only and lie from 1 to 65535, so both 0 and
// 65536 are refused. Characters such as "@", "/", "?", "#" and "%" have a meaning of their own in
// a URL and could turn the host into something else.
TEST(SmtpServerAddress, RefusesWhatIsNoHostAndPort) {
    for (const char* text :
         {"host:", "host:0", "host:65536", "host:2x", "host:25:26", "a b", "user@host", "host/path",
          "host?x", "host#x", "[::1", "[::1]x", "[evil@x]", "host\r\n", "ho%41st"}) {
        EXPECT_FALSE(SmtpServerAddress::parse(text).has_value()) << text;
    }
}

// The header text is the whole field with the outer spaces trimmed. The envelope is what stands
// between the angle brackets or, without brackets, the same whole text: "a@x, b@y" is not split
// into two addresses here.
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
    // The sv suffix keeps the full length, so the NUL in the third text reaches the parser; as a
    // plain C string it would end at "a@x", a valid address. A line break could start a header or
    // command of its own. Brackets must form a single pair in the right order with nothing but
    // spaces after it.
    for (auto text : {"a@x\r\n"sv, "a@x\nb"sv, "a@x\0b"sv, "a@x>"sv, "<a@x"sv, "<a@x> b"sv,
                      "<a@x> <b@y>"sv, "a<b>c@x"sv, ">a@x<"sv}) {
        EXPECT_FALSE(MailAddress::parse(text, "адрес").has_value()) << text;
    }
}

// Only the display name is encoded; the address in brackets stays readable and moves to a folded
// line. Quotes and extra spaces around the name are dropped, so both spellings of "Филиал" give
// one result. Note that attachmentContentType returns the value alone, while mailboxHeader and
// attachmentDisposition return the header's name as well.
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
             // A name that is no UTF-8 is a Windows-1251 one copied onto a Linux disk ("Л.dbf").
             Row{attachmentContentType("\xcb.dbf"),
                 "application/octet-stream;\r\n name=\"=?windows-1251?B?yy5kYmY=?=\""},
             Row{attachmentDisposition("\xcb.dbf"),
                 "Content-Disposition: attachment;\r\n filename*=windows-1251''%CB.dbf"},
         }) {
        EXPECT_EQ(row.header, row.expected);
    }
}

TEST(MailHeaders, FoldLongNamesIntoShortSevenBitLines) {
    // One byte for "Z" and two for each of the hundred Cyrillic letters make 201 bytes, far more
    // than one encoded word can carry.
    std::string name = "Z";
    for (int i = 0; i < 20; ++i) name += "отчёт";
    for (const auto& header :
         {mailboxHeader("To", name + " <office@x>"), attachmentContentType(name + ".txt")}) {
        std::size_t lines = 0;
        for (std::size_t start = 0; start <= header.size(); ++lines) {
            // On the last line find returns npos, which min turns into the end of the text. The
            // start then moves two past that end and the loop stops.
            auto end = std::min(header.find("\r\n", start), header.size());
            auto line = header.substr(start, end - start);
            EXPECT_LE(line.size(), 78u) << line;
            // Readers accept encoded words of up to 75 characters.
            auto word = line.find("=?utf-8?B?");
            if (word != std::string::npos) {
                // The search finds where the closing "?=" begins; adding 2 counts those two
                // characters as part of the word.
                EXPECT_LE(line.find("?=", word) + 2 - word, 75u) << line;
            }
            start = end + 2;
        }
        // A word of 75 characters spends 12 on its frame, which leaves 60 characters of whole
        // base64 groups, or 45 bytes. 201 bytes therefore need at least five words, and two full
        // words do not fit on one line.
        EXPECT_GE(lines, 5u) << header;
        // The unsigned type matters: where char is signed, a byte such as 0xD0 would be negative
        // and pass as less than 0x80.
        for (unsigned char c : header) EXPECT_LT(c, 0x80) << header;
    }
}

TEST(MailHeaders, EveryLineStaysWithin78Characters) {
    const std::string longDomain(40, 'd');
    const std::string longName(90, 'N');
    // Many lengths sit on either side of a limit. With "Content-Type: " in front, a 31-letter name
    // makes a line of exactly 78 characters and 32 letters make 79, so the name has to move to a
    // line of its own; there 71 letters are again one too many. For attachmentDisposition the same
    // steps come at 34 and 35 letters, and at 67.
    std::vector<std::string> headers = {
        "Content-Type: " + attachmentContentType(std::string(31, 'a')),
        "Content-Type: " + attachmentContentType(std::string(32, 'a')),
        "Content-Type: " + attachmentContentType(std::string(71, 'a')),
        "Content-Type: " + attachmentContentType(std::string(200, 'a')),
        "Content-Type: " + attachmentContentType("отчёт " + std::string(100, 'x')),
        attachmentDisposition(std::string(34, 'a')),
        attachmentDisposition(std::string(35, 'a')),
        attachmentDisposition(std::string(67, 'a')),
        attachmentDisposition(std::string(500, 'a')),
        attachmentDisposition(std::string(30, '%') + "отчёт" + std::string(30, '"')),
        "Content-Type: " + attachmentContentType(std::string(100, '\xcb')),
        attachmentDisposition(std::string(18, '\xcb')),
        attachmentDisposition(std::string(19, '\xcb')),
        attachmentDisposition(std::string(100, '\xcb')),
        mailboxHeader(
            "From", "Branch office number twelve of the northern region in Tomsk city <b@x.test>"),
        mailboxHeader("From", longName + " <b@x.test>"),
        mailboxHeader("To", "Филиал " + longName + " <b@x.test>"),
        messageIdHeader(longDomain, 1700000000),
    };
    for (const auto& header : headers) {
        for (std::size_t start = 0; start <= header.size();) {
            auto end = std::min(header.find("\r\n", start), header.size());
            EXPECT_LE(end - start, 78u) << header;
            start = end + 2;
        }
    }
    // Short ones stay on one line as before.
    EXPECT_EQ(attachmentDisposition("F1.dbf"),
              "Content-Disposition: attachment; filename=\"F1.dbf\"");
    // On one line this would take 84 characters, so the parameter moves as a whole to a second
    // line of 52.
    EXPECT_EQ(attachmentDisposition(std::string(40, 'a')),
              "Content-Disposition: attachment;\r\n filename=\"" + std::string(40, 'a') + "\"");
    EXPECT_EQ(
        mailboxHeader("From", "Branch office number twelve of the northern region <b@x.test>"),
        "From: Branch office number twelve of the northern region <b@x.test>");
    // Unfolded this is 81 characters. The break goes before the address, which leaves 70 on the
    // first line, and the plain ASCII name is not encoded for being long.
    EXPECT_EQ(
        mailboxHeader("From",
                      "Branch office number twelve of the northern region in Tomsk city "
                      "<b@x.test>"),
        "From: Branch office number twelve of the northern region in Tomsk city\r\n <b@x.test>");
}

// The object follows the conversation line by line, and a new greeting from the client makes it
// forget the reply before. After STARTTLS the first reply's offer no longer counts, so
// offersStartTls() is false in that row although the server had offered it earlier.
TEST(SmtpCapabilities, ReadsAuthAndSizeFromTheLastEhloReply) {
    struct Row {
        const char* name;
        std::vector<std::pair<bool, std::string>> lines;  // true: from the client
        std::string auth;
        std::optional<std::uint64_t> size;
        bool startTls;
    };
    // The mechanisms come out as "LOGIN PLAIN" although the server lists PLAIN first, and the
    // older "AUTH=" spelling adds no duplicates. SIZE without a number and SIZE 0 both mean that
    // no limit is known. The first line of a reply names the host, so "250 AUTH" alone offers
    // nothing.
    const Row rows[] = {
        {"postfix",
         {{true, "EHLO me"},
          {false, "250-mail.test"},
          {false, "250-PIPELINING"},
          {false, "250-SIZE 10240000"},
          {false, "250-STARTTLS"},
          {false, "250-AUTH PLAIN LOGIN"},
          {false, "250-AUTH=PLAIN LOGIN"},
          {false, "250 8BITMIME"}},
         "LOGIN PLAIN",
         10240000,
         true},
        {"dovecot plain only, lower case",
         {{true, "ehlo me"}, {false, "250-x"}, {false, "250 auth plain"}},
         "PLAIN",
         {},
         false},
        {"no auth and size without a limit",
         {{true, "EHLO me"}, {false, "250-x"}, {false, "250-SIZE"}, {false, "250 SIZE 0"}},
         "ничего",
         {},
         false},
        {"the reply after STARTTLS counts",
         {{true, "EHLO me"},
          {false, "250-x"},
          {false, "250 STARTTLS"},
          {true, "STARTTLS"},
          {false, "220 go ahead"},
          {true, "EHLO me"},
          {false, "250-x"},
          {false, "250-AUTH CRAM-MD5"},
          {false, "250 SIZE 5000"}},
         "CRAM-MD5",
         5000,
         false},
        {"the host line is no capability",
         {{true, "EHLO me"}, {false, "250 AUTH"}},
         "ничего",
         {},
         false},
        {"HELO after a refused EHLO",
         {{true, "EHLO me"}, {false, "502 no"}, {true, "HELO me"}, {false, "250 x"}},
         "ничего",
         {},
         false},
    };
    for (const auto& row : rows) {
        // Each row needs a fresh object, since what it has read stays in it from line to line.
        SmtpCapabilities capabilities;
        for (const auto& [client, line] : row.lines) {
            if (client)
                capabilities.clientLine(line);
            else
                capabilities.serverLine(line);
        }
        EXPECT_EQ(capabilities.authText(), row.auth) << row.name;
        EXPECT_EQ(capabilities.sizeLimit(), row.size) << row.name;
        EXPECT_EQ(capabilities.offersStartTls(), row.startTls) << row.name;
    }
}

TEST(MessageSplit, SharesTheQueueOutInOrderWithinTheLimit) {
    using Messages = std::vector<std::vector<std::size_t>>;
    // Messages and oversized hold positions in parts, not sizes. The frame is the cost of a
    // message before any file and counts once in each message.
    struct Row {
        const char* name;
        std::uint64_t frame;
        std::vector<std::uint64_t> parts;
        std::uint64_t limit;
        Messages messages;
        std::vector<std::size_t> oversized;
    };
    // A limit of 5000 keeps 100 back (a fiftieth): 4900 for the message.
    const Row rows[] = {
        {"everything fits", 100, {1000, 1000, 1000}, 5000, {{0, 1, 2}}, {}},
        {"exactly at the budget", 100, {2400, 2400}, 5000, {{0, 1}}, {}},
        {"one over the budget", 100, {2400, 2401}, 5000, {{0}, {1}}, {}},
        {"greedy in order, never reordered",
         100,
         {3000, 2000, 1000, 3000},
         5000,
         {{0}, {1, 2}, {3}},
         {}},
        {"an oversized file goes in none", 100, {1000, 4801, 1000}, 5000, {{0, 2}}, {1}},
        {"nothing fits", 100, {6000}, 5000, {}, {0}},
        {"an empty queue", 100, {}, 5000, {}, {}},
        {"16 KiB kept back from a large limit", 1000, {5000000, 5223424}, 10240000, {{0}, {1}}, {}},
    };
    for (const auto& row : rows) {
        MessageSplit split(row.frame, row.parts, row.limit);
        EXPECT_EQ(split.messages(), row.messages) << row.name;
        EXPECT_EQ(split.oversized(), row.oversized) << row.name;
    }
    // A fiftieth of this limit would be 204800, but only 16384 is kept back. In the last row the
    // two files alone would fit the remaining 10223616; the frame of 1000 takes them over it.
    EXPECT_EQ(MessageSplit::budgetFor(10240000), 10240000u - 16384u);
    EXPECT_EQ(MessageSplit::budgetFor(5000), 4900u);
}

}  // namespace
}  // namespace ferrybox
