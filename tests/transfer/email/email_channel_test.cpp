/*
 * Checks the email channel end to end against a local test SMTP server: what goes over the wire,
 * what the server stores, what is logged and which files are reported as delivered. A test builds
 * settings, writes a queue of files into a temporary directory and calls the fixture's deliver(),
 * which runs one channel and gathers its log lines and delivered parts in m_log and m_parts. The
 * outcome has three forms: an error value that ends the cycle, false with the reason as the last
 * log line, and true. Tables of cases drive the TLS, login and refused-input tests, and raw
 * messages are parsed again to compare attachments with the files.
 */
#include "transfer/email/email_channel.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "smtp_test_server.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"
#include "transfer/display_path.h"
#include "transfer/email/smtp_server_address.h"
#include "transfer/folder_files_of.h"
#include "transfer/recording_progress.h"

namespace ferrybox {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Shared by settingsFor(), which encodes the password, and deliver(), which hands it to the
// channel for decoding. Both sides must use the same codec or the login tests would send a
// different password.
const PasswordCodec kCodec("Ab12Cd");

// The tail adds 9 bytes, so the result is size + 9 long: binaryBytes(20000, s) gives 20 009 bytes.
// A test that needs an exact length has to cut the result itself.
std::string binaryBytes(std::size_t size, unsigned seed) {
    // Sequences that would end or corrupt the DATA section if sent raw.
    return test::randomBytes(size, seed) + "\r\n.\r\n.\n\r\n";
}

using test::RecordingProgress;

class EmailChannelTest : public ::testing::Test {
protected:
    // Baseline that delivers to a plain server: a test changes just the fields it is about. The CA
    // file is the test authority's, so that the channel can accept a certificate the tests regard
    // as good.
    LiveSettings settingsFor(const test::SmtpTestServer& server) const {
        LiveSettings settings;
        settings.smtpServer = server.address();
        settings.emailFrom = "branch@example.test";
        settings.emailTo = "office@example.test";
        // An empty login means that no AUTH is sent, even with smtpAuth on. Tests about logging in
        // must set a user name.
        settings.smtpLogin = "";
        settings.smtpAuth = true;
        settings.smtpPassStored = kCodec.encode("secret");
        settings.smtpPassBox = kPasswordPlaceholder;
        settings.smtpCaFile = test::TestCertificates::get().file("ca.pem").string();
        return settings;
    }

    // Keeps the order of the argument, which is the queue order that the tests compare with log
    // lines and attachments. Names must differ: the same name twice would give one path listed
    // twice, not two files.
    std::vector<std::filesystem::path> queue(
        const std::vector<std::pair<std::string, std::string>>& namesAndBytes) {
        std::vector<std::filesystem::path> files;
        for (const auto& [name, bytes] : namesAndBytes) {
            files.push_back(m_dir / name);
            test::writeFile(files.back(), bytes);
        }
        return files;
    }

    // The middle file is the large one, 200 009 bytes. Tests that shorten or remove a file pick
    // index 1, so that there is a file before it and one after it.
    std::vector<std::filesystem::path> threeFiles() {
        return queue({{"F1.TXT", "first file\r\n"},
                      {"Z2.bin", binaryBytes(200000, 2)},
                      {"E3.dat", "third"}});
    }

    // The log lines expected for a queue: one per file, in queue order, with the path in its
    // display form, so a line break in a name does not split the line.
    std::vector<std::string> fileLines(const std::vector<std::filesystem::path>& files) const {
        std::vector<std::string> lines;
        for (const auto& file : files) lines.push_back("Файл на отправку " + DisplayPath(file));
        return lines;
    }

    // One delivery of the channel; its log lines are added to m_log.
    std::expected<bool, TransferError> deliver(const LiveSettings& settings,
                                               const std::vector<std::filesystem::path>& files,
                                               ProgressSink* progress) {
        // The log and the channel are new for each call, while m_log and m_parts grow over calls.
        // A test that delivers twice must clear them itself if it looks at one delivery alone.
        SendLog log;
        EmailChannel channel(settings, kCodec);
        // Must be registered before deliver() runs, since the parts are reported during that call.
        // Each report opens a new entry in m_parts, so the grouping of files into messages is kept
        // as well as their order.
        channel.whenPartDelivered([&](const FolderFiles& part) {
            auto& names = m_parts.emplace_back();
            for (const auto& name : part.names)
                names.push_back(std::filesystem::path(name).string());
        });
        auto delivered = channel.deliver(log, test::FolderFilesOf(files), progress);
        // The lines are copied before the result is looked at, so a failed delivery or an error
        // value leaves its log available to the test too.
        m_log.insert(m_log.end(), log.lines().begin(), log.lines().end());
        return delivered;
    }

    test::TempDir m_dir;
    std::vector<std::string> m_log;
    // The names of each part the channel reported delivered, in order.
    std::vector<std::vector<std::string>> m_parts;
};

TEST_F(EmailChannelTest, MailsTheQueueAsOneMessageThatReadsBackByteForByte) {
    test::SmtpTestServer server;
    auto files = threeFiles();
    RecordingProgress progress;
    auto settings = settingsFor(server);
    // A display name with non-ASCII letters separates envelope from header: MAIL FROM must carry
    // the bare address, while the From header must read back with the name.
    settings.emailFrom = "Филиал <branch@example.test>";

    auto result = deliver(settings, files, &progress);

    // ASSERT rather than EXPECT, here and in the tests below: reading *result when the expected
    // holds an error is undefined behaviour, so the test has to stop first.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result) << ::testing::PrintToString(m_log) << server.log();
    EXPECT_EQ(m_log, fileLines(files));
    EXPECT_THAT(progress.started,
                ElementsAre("Email 1/3 F1.TXT", "Email 2/3 Z2.bin", "Email 3/3 E3.dat"));
    // After a finished delivery the progress must have reached its own total, whatever that total
    // counts.
    EXPECT_EQ(progress.lastSent, progress.lastTotal);

    auto commands = server.commands();
    EXPECT_THAT(commands, Contains(StartsWith("EHLO ")));
    EXPECT_THAT(commands, Contains("MAIL FROM:<branch@example.test>"));
    EXPECT_THAT(commands, Contains("RCPT TO:<office@example.test>"));
    EXPECT_THAT(commands, Contains(StartsWith("AUTH")).Times(0));
    EXPECT_EQ(commands.back(), "QUIT");

    auto stored = server.messages();
    ASSERT_EQ(stored.size(), 1u);
    auto message = test::readMessage(stored[0], m_dir.path());
    EXPECT_TRUE(message.hasHeader("Subject: DAZ"));
    EXPECT_TRUE(message.hasHeader("From: Филиал <branch@example.test>"));
    EXPECT_TRUE(message.hasHeader("To: office@example.test"));
    EXPECT_TRUE(message.hasHeader("MIME-Version: 1.0"));
    EXPECT_TRUE(message.hasHeaderNamed("Date"));
    EXPECT_TRUE(message.hasHeaderNamed("Message-ID"));
    EXPECT_EQ(message.contentType, "multipart/mixed");
    // The message has attachments and no text part of its own.
    EXPECT_EQ(message.bodyTexts, 0);
    // 998 characters, without the line break, is the limit that the Internet message format sets
    // for a line.
    EXPECT_LE(message.longestLine, 998);
    EXPECT_THAT(message.attachmentNames, ElementsAre("F1.TXT", "Z2.bin", "E3.dat"));
    // Stops the test on a wrong count, as the loop below indexes attachmentBytes by the position
    // in the queue.
    ASSERT_EQ(message.attachmentBytes.size(), 3u);
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(message.attachmentBytes[i], test::readFile(files[i])) << files[i];
}

// Every line of the message header and of each part header: the lines up to a blank line, and
// those after each delimiter up to the next blank line.
void expectHeaderLinesWithin78(const std::string& raw) {
    bool inHeader = true;
    std::size_t at = 0;
    while (at < raw.size()) {
        // find() gives npos when the last line has no line break, and min() turns that into the
        // end of the text. For 10 bytes without a break, end is 10 and at becomes 12, which ends
        // the loop.
        auto end = std::min(raw.find("\r\n", at), raw.size());
        auto line = raw.substr(at, end - at);
        at = end + 2;
        // The Base64 alphabet has no hyphen, so an encoded body line cannot be mistaken for a
        // delimiter here.
        if (line.starts_with("--")) {
            inHeader = true;
        } else if (line.empty()) {
            inHeader = false;
        } else if (inHeader) {
            EXPECT_LE(line.size(), 78u) << line;
        }
    }
}

TEST_F(EmailChannelTest, NamesThatAreNoPlainAsciiTravelEncodedAndComeBackUnchanged) {
    test::SmtpTestServer server;
    // Each repeat adds 5 letters of 2 bytes in UTF-8, so with "Z" and ".txt" the name is 1 + 200 +
    // 4 = 205 bytes. That is far more than one header line holds, yet within the usual 255-byte
    // limit for a file name.
    std::string longName = "Z";
    for (int i = 0; i < 20; ++i) longName += "отчёт";
    // Each name strains the header in its own way: non-ASCII letters, quotes and a semicolon that
    // end a parameter, a line break that would begin a Bcc header if written raw, and plain ASCII
    // names of 35, 65 and 125 characters. The last of these cannot fit in a 78-character line
    // unsplit. The empty file must still arrive as an attachment.
    auto files = queue({{"Z_отчёт за май.txt", "a"},
                        {"F \"quoted\" name; x=1.txt", "b"},
                        {"E\r\nBcc: someone@example.test.txt", "c"},
                        {longName + ".txt", "d"},
                        {"F" + std::string(30, 'a') + ".txt", "e"},
                        {"F" + std::string(60, 'b') + ".txt", "f"},
                        {"F" + std::string(120, 'c') + ".txt", "g"},
                        {"L_empty.txt", ""}});

    auto settings = settingsFor(server);
    settings.emailTo = "Головной офис <office@example.test>";

    auto result = deliver(settings, files, nullptr);

    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(*result) << ::testing::PrintToString(m_log);
    // The header travels in 7 bits, names and all, and in lines of at most 78 characters, the
    // attachments' part headers included.
    auto raw = test::readFile(server.messages().at(0));
    // The type is unsigned char because plain char may be signed; a byte such as 0xD0 would then
    // be negative and pass the comparison.
    for (unsigned char c : raw.substr(0, raw.find("\r\n\r\n"))) ASSERT_LT(c, 0x80);
    expectHeaderLinesWithin78(raw);
    // The log keeps one line per file even for a name with a line break in it.
    EXPECT_EQ(m_log, fileLines(files));
    // Carriage return and line feed each show as one question mark, hence two of them.
    EXPECT_THAT(m_log, Contains(HasSubstr("E??Bcc: someone@example.test.txt")));
    auto message = test::readMessage(server.messages().at(0), m_dir.path());
    EXPECT_THAT(
        message.attachmentNames,
        ElementsAre("Z_отчёт за май.txt", "F \"quoted\" name; x=1.txt",
                    "E\r\nBcc: someone@example.test.txt", longName + ".txt",
                    "F" + std::string(30, 'a') + ".txt", "F" + std::string(60, 'b') + ".txt",
                    "F" + std::string(120, 'c') + ".txt", "L_empty.txt"));
    // Index 6 is the file with the 125-character name: a name split over several header lines must
    // not cost the attachment its content.
    EXPECT_EQ(message.attachmentBytes.at(6), "g");
    EXPECT_EQ(message.attachmentBytes.back(), "");
    // The line break inside the third name has stayed part of the name and started no header.
    EXPECT_FALSE(message.hasHeaderNamed("Bcc"));
    EXPECT_TRUE(message.hasHeader("To: Головной офис <office@example.test>"));
    EXPECT_LE(message.longestLine, 998);
}

// The body lines of each attachment part of a raw message, in order: the lines between a part's
// blank line and the next delimiter. An empty body shows as no line: the line break before a
// delimiter belongs to the delimiter.
std::vector<std::vector<std::string>> attachmentBodyLines(const std::string& raw) {
    std::vector<std::vector<std::string>> parts;
    bool inPartHeader = false;
    bool inBody = false;
    // Starts at the blank line that ends the message header, so header lines are not taken for
    // body lines. Without a blank line the position is npos, the loop does not run and the result
    // is empty.
    std::size_t at = raw.find("\r\n\r\n");
    while (at != std::string::npos && at < raw.size()) {
        auto end = raw.find("\r\n", at);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(at, end - at);
        at = end + 2;
        if (line.starts_with("--")) {
            inPartHeader = true;
            inBody = false;
        } else if (inPartHeader && line.empty()) {
            inPartHeader = false;
            inBody = true;
            // The entry is made at the blank line, before any body line is seen. An empty file
            // thus gets an empty entry, and the indexes stay in step with the queue.
            parts.emplace_back();
        } else if (inBody && !line.empty()) {
            parts.back().push_back(line);
        }
    }
    return parts;
}

TEST_F(EmailChannelTest, AttachmentsOfEverySizeAroundTheEncodingBlocksComeBackWhole) {
    test::SmtpTestServer server;
    // Base64 goes out in blocks of 57 x 1024 input bytes (whole 76-character lines).
    const std::size_t kBlock = 57 * 1024;
    const std::size_t sizes[] = {0,
                                 1,
                                 2,
                                 47,
                                 57,
                                 58,  // within the first line and around its end
                                 48 * 1024 - 1,
                                 48 * 1024,
                                 48 * 1024 + 1,  // around 48 KiB
                                 kBlock - 1,
                                 kBlock,
                                 kBlock + 1,
                                 2 * kBlock,
                                 3 * 1024 * 1024 + 7};
    std::vector<std::pair<std::string, std::string>> namesAndBytes;
    unsigned seed = 0;
    for (auto size : sizes) {
        // Cuts off the 9-byte tail that binaryBytes() adds, since this test is about exact sizes.
        // A size of 0 gives an empty string.
        auto bytes = binaryBytes(size, ++seed).substr(0, size);
        // The size is part of the name, so the sizes in the table must differ or two entries would
        // share one file.
        namesAndBytes.emplace_back("F" + std::to_string(size) + ".bin", bytes);
    }
    auto files = queue(namesAndBytes);

    auto result = deliver(settingsFor(server), files, nullptr);

    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(*result) << ::testing::PrintToString(m_log) << server.log();
    auto stored = server.messages();
    ASSERT_EQ(stored.size(), 1u);
    auto message = test::readMessage(stored[0], m_dir.path());
    ASSERT_EQ(message.attachmentBytes.size(), files.size());
    auto bodies = attachmentBodyLines(test::readFile(stored[0]));
    ASSERT_EQ(bodies.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE("attachment of " + std::to_string(sizes[i]) + " bytes");
        EXPECT_EQ(message.attachmentBytes[i], namesAndBytes[i].second);
        // Lines of 76 characters, the last one shorter or full, wherever a block ended.
        const auto& lines = bodies[i];
        // One line holds 57 input bytes, rounded up: 0 bytes give (0 + 56) / 57 = 0 lines, 57 give
        // 113 / 57 = 1 and 58 give 114 / 57 = 2.
        ASSERT_EQ(lines.size(), (sizes[i] + 56) / 57);
        // Written as line + 1 < size() because size() - 1 would wrap around for an empty
        // attachment.
        for (std::size_t line = 0; line + 1 < lines.size(); ++line) {
            ASSERT_EQ(lines[line].size(), 76u);
        }
        if (!lines.empty()) {
            // The last line holds (size - 1) % 57 + 1 bytes, and each started group of 3 takes 4
            // characters. For 58 bytes: (0 + 3) / 3 * 4 = 4; for 57 bytes: (56 + 3) / 3 * 4 = 59 /
            // 3 * 4 = 19 * 4 = 76. Size 0 has to stay out, as size - 1 would wrap; the check for
            // no lines sees to that.
            EXPECT_EQ(lines.back().size(), ((sizes[i] - 1) % 57 + 3) / 3 * 4);
        }
    }
}

// Cuts a queued file short while the message is on its way.
class TruncatingProgress : public ProgressSink {
public:
    explicit TruncatingProgress(std::filesystem::path victim) : m_victim(std::move(victim)) {}
    void fileStarted(std::string_view, std::size_t index, std::size_t,
                     const std::filesystem::path&) override {
        // Runs inside deliver(), when the queue has already been accepted. Cutting to 1000 bytes
        // leaves far less than the 200 009 that the victim had, so the channel runs out of data
        // partway through the file.
        if (index == 1) std::filesystem::resize_file(m_victim, 1000);
    }
    void bytesSent(std::uint64_t, std::uint64_t) override {}

private:
    std::filesystem::path m_victim;
};

TEST_F(EmailChannelTest, AFileThatShrinksWhileSentAbortsTheMessage) {
    test::SmtpTestServer server;
    auto files = threeFiles();
    TruncatingProgress progress(files[1]);

    auto result = deliver(settingsFor(server), files, &progress);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_THAT(m_log.back(), AllOf(HasSubstr(DisplayPath(files[1])), HasSubstr("короче")));
    // A message that was begun and then broken off must not count as received: the server has
    // stored none, not even a short one.
    EXPECT_TRUE(server.messages().empty());
}

TEST_F(EmailChannelTest, AnUnreachableServerLogsEveryFileThenTheError) {
    std::string address;
    {
        // Started just to obtain an address. It goes out of scope before the delivery, so nothing
        // answers there any more.
        test::SmtpTestServer gone;
        address = gone.address();
    }
    LiveSettings settings;
    settings.smtpServer = address;
    settings.emailFrom = "branch@example.test";
    settings.emailTo = "office@example.test";
    auto files = threeFiles();

    auto result = deliver(settings, files, nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    // Three file lines and one error: the files are logged even though no connection came about.
    ASSERT_EQ(m_log.size(), 4u);
    EXPECT_EQ(std::vector(m_log.begin(), m_log.begin() + 3), fileLines(files));
    EXPECT_THAT(m_log.back(), Not(StartsWith("Файл на отправку")));
    EXPECT_FALSE(m_log.back().empty());
}

// One row of the TLS table. The booleans are the two setting boxes and the expected outcome; the
// case name becomes part of the test's name, so it must be unique and made of letters and digits.
struct TlsCase {
    const char* name;
    const char* serverCertificate;  // empty: the server offers no STARTTLS
    bool ssl;
    bool authBox;
    bool delivered;
    const char* logged;  // part of the failure line
};

class EmailChannelTlsTest : public EmailChannelTest,
                            public ::testing::WithParamInterface<TlsCase> {};

TEST_P(EmailChannelTlsTest, FollowsTheSslBoxAndChecksTheCertificate) {
    const auto& row = GetParam();
    auto options = std::string(row.serverCertificate).empty()
                       ? std::vector<std::string>{}
                       : test::tlsOptions(row.serverCertificate);
    test::SmtpTestServer server(options);
    auto settings = settingsFor(server);
    settings.smtpSsl = row.ssl;
    settings.smtpAuth = row.authBox;
    // A user name is set in each row, so that the AUTH check below shows whether credentials would
    // go out on that connection.
    settings.smtpLogin = "user";

    auto result = deliver(settings, threeFiles(), nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.delivered) << ::testing::PrintToString(m_log) << server.log();
    // STARTTLS is sent when the box is on and the server offers it. In the row without a
    // certificate the box is on but nothing is offered: the channel must give up, not carry on in
    // plain text.
    EXPECT_EQ(server.received("STARTTLS"), row.ssl && std::string(row.serverCertificate) != "");
    // Nothing that matters goes over a connection that failed its check.
    EXPECT_EQ(server.received("MAIL FROM"), row.delivered);
    // Needs both conditions. The row with the box off and no login required is delivered, yet
    // without AUTH, because the server lists none before STARTTLS.
    EXPECT_EQ(server.received("AUTH LOGIN"), row.delivered && row.ssl);
    EXPECT_EQ(server.messages().size(), row.delivered ? 1u : 0u);
    if (!row.delivered) {
        EXPECT_THAT(m_log.back(), HasSubstr(row.logged));
    }
    // A failed certificate check names the server and says which check failed.
    if (std::string(row.logged).starts_with("Сертификат")) {
        EXPECT_THAT(m_log.back(),
                    StartsWith("SMTP " + server.address() + ": " + row.logged + " ("));
        // The bracket must hold an actual reason: the line has to be more than 10 bytes longer
        // than the fixed text in front of it. The wording is left open, as it is not this test's
        // matter.
        EXPECT_GT(m_log.back().size(),
                  ("SMTP " + server.address() + ": " + row.logged + " (").size() + 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmailChannelTlsTest,
    ::testing::Values(
        TlsCase{"TrustedCertificate", "localhost", true, true, true, ""},
        TlsCase{"NoStarttlsOffered", "", true, true, false, "STARTTLS"},
        TlsCase{"UntrustedCertificate", "untrusted", true, true, false,
                "Сертификат сервера не прошёл проверку"},
        TlsCase{"WrongHostName", "wronghost", true, true, false,
                "Сертификат сервера не прошёл проверку"},
        // aiosmtpd offers AUTH only after STARTTLS, so a plain delivery sends none: it goes on
        // where no login is required, and where one is, it fails and points at the TLS box.
        TlsCase{"SslOffStaysPlain", "localhost", false, false, true, ""},
        TlsCase{"SslOffWithALoginRequiredPointsAtStarttls", "localhost", false, true, false,
                "(предлагает: ничего); вход может быть доступен после STARTTLS: включите SSL/TLS"}),
    [](const auto& testCase) { return testCase.param.name; });

// Whether this process may listen on port 465 of the loopback (root, or a port nobody holds).
bool canListenOnImplicitTlsPort() {
    // Tries a bind and nothing more. If the socket cannot be made, probe is -1, the bind fails and
    // the answer is false.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Address reuse lets the bind succeed while old connections on the port are still in the
    // TIME_WAIT state, which would otherwise look like a port in use.
    int yes = 1;
    ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(SmtpServerAddress::kImplicitTlsPort);
    bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    // The outcome is kept in a variable because the socket has to be closed before returning; an
    // open probe would hold the port that the test server needs next.
    return bound;
}

// Port 465 is TLS from the first byte, whatever the SSL box says, with the certificate checked
// as for STARTTLS. Both cases share the one port, so they run one after the other here.
TEST_F(EmailChannelTest, Port465SpeaksTlsFromTheFirstByteAndChecksTheCertificate) {
    if (!canListenOnImplicitTlsPort()) GTEST_SKIP() << "port 465 of 127.0.0.1 is not free to us";
    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted certificate" : "certificate for another host");
        auto options = test::tlsOptions(trusted ? "localhost" : "wronghost");
        options.insert(options.end(), {"--implicit-tls", "--port", "465"});
        // Declared inside the loop so that the first server is gone before the second one asks for
        // the same port.
        test::SmtpTestServer server(options);
        auto settings = settingsFor(server);
        // With the box off, it is the port number alone that makes the channel speak TLS here.
        settings.smtpSsl = false;
        settings.smtpLogin = "user";
        // deliver() appends, so without this the second pass would also print the lines of the
        // first one.
        m_log.clear();

        auto result = deliver(settings, threeFiles(), nullptr);

        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, trusted) << ::testing::PrintToString(m_log) << server.log();
        EXPECT_FALSE(server.received("STARTTLS"));
        EXPECT_EQ(server.received("AUTH LOGIN"), trusted);
        EXPECT_EQ(server.messages().size(), trusted ? 1u : 0u);
        if (!trusted) {
            EXPECT_THAT(m_log.back(), HasSubstr("Сертификат сервера не прошёл проверку"));
        }
    }
}

// One row of the login table. The stored password is encoded before it enters the settings, while
// passwordBox is set as it stands; the row with "unsaved" in the box shows that the stored one is
// used.
struct LoginCase {
    const char* name;
    std::vector<std::string> serverOptions;
    const char* user;
    bool authBox;
    const char* storedPassword;
    const char* passwordBox;
    const char* mechanism;  // the one AUTH the server sees; empty: none
    bool delivered;
    const char* logged;  // part of the failure line
};

class EmailChannelLoginTest : public EmailChannelTest,
                              public ::testing::WithParamInterface<LoginCase> {};

TEST_P(EmailChannelLoginTest, LogsInByAMechanismTheServerListsAndByNoOther) {
    const auto& row = GetParam();
    test::SmtpTestServer server(row.serverOptions);
    auto settings = settingsFor(server);
    settings.smtpLogin = row.user;
    settings.smtpAuth = row.authBox;
    settings.smtpPassStored = kCodec.encode(row.storedPassword);
    settings.smtpPassBox = row.passwordBox;

    auto result = deliver(settings, threeFiles(), nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.delivered) << ::testing::PrintToString(m_log) << server.log();
    auto commands = server.commands();
    // Gathers each AUTH line, so that matching exactly one element below also proves there was no
    // second attempt and no switch to another mechanism after a refusal.
    std::vector<std::string> auth;
    for (const auto& line : commands)
        if (line.starts_with("AUTH")) auth.push_back(line);
    if (std::string(row.mechanism).empty()) {
        EXPECT_THAT(auth, ::testing::IsEmpty());
    } else {
        EXPECT_THAT(auth, ElementsAre(StartsWith(std::string("AUTH ") + row.mechanism)));
    }
    // No mail command goes to a server that the login did not get into.
    EXPECT_EQ(server.received("MAIL"), row.delivered) << ::testing::PrintToString(commands);
    if (!row.delivered) {
        EXPECT_THAT(m_log.back(), HasSubstr(row.logged));
    }
    // The password must not reach the log in plain form. A row needs a non-empty password for
    // this, since every string contains the empty one and the check would fail.
    for (const auto& line : m_log) EXPECT_THAT(line, Not(HasSubstr(row.storedPassword)));
}

const std::vector<std::string> kLoginAndPlain = {"--auth", "LOGIN,PLAIN"};
const std::vector<std::string> kPlainOnly = {"--auth", "PLAIN"};
const std::vector<std::string> kNoAuth = {"--auth", "none"};
// Stands for a server that does offer a login, though by a mechanism that the channel does not
// use. The outcome must match that of a server offering none, apart from the list in the message.
const std::vector<std::string> kCramOnly = {"--auth", "CRAM-MD5"};
// The bracket stays open on purpose: a test appends the offered list and closes it, as in
// "CRAM-MD5)".
const char kNeither[] = "сервер не предлагает вход AUTH LOGIN или AUTH PLAIN (предлагает: ";

// The rows come in pairs around the auth box. It decides the outcome just where no usable
// mechanism is offered: on, the delivery fails; off, it goes on without a login. Where LOGIN or
// PLAIN is offered and a user is set, the channel logs in with the box off too, and LOGIN is taken
// when both are listed. Code 535 is the server's refusal of the credentials.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailChannelLoginTest,
    ::testing::Values(
        LoginCase{"AuthBoxOn", kLoginAndPlain, "user", true, "secret", "/HIDE/", "LOGIN", true, ""},
        LoginCase{"AuthBoxOffStillLogsIn", kLoginAndPlain, "user", false, "secret", "/HIDE/",
                  "LOGIN", true, ""},
        LoginCase{"StoredPasswordNotTheBox", kLoginAndPlain, "user", true, "secret", "unsaved",
                  "LOGIN", true, ""},
        LoginCase{"EmptyUserNoAuth", kLoginAndPlain, "", true, "secret", "/HIDE/", "", true, ""},
        LoginCase{"PlainOnlyLogsInWithPlain", kPlainOnly, "user", true, "secret", "/HIDE/", "PLAIN",
                  true, ""},
        LoginCase{"PlainOnlyServerThatRequiresALogin",
                  {"--auth", "PLAIN", "--require-auth"},
                  "user",
                  false,
                  "secret",
                  "/HIDE/",
                  "PLAIN",
                  true,
                  ""},
        LoginCase{"NoAuthWithTheAuthBoxFailsNamingWhatIsOffered", kNoAuth, "user", true, "secret",
                  "/HIDE/", "", false, "ничего)"},
        LoginCase{"NoAuthWithoutTheAuthBoxGoesOnWithoutLogin", kNoAuth, "user", false, "secret",
                  "/HIDE/", "", true, ""},
        LoginCase{"AnUnknownMechanismWithTheAuthBoxFails", kCramOnly, "user", true, "secret",
                  "/HIDE/", "", false, "CRAM-MD5)"},
        LoginCase{"AnUnknownMechanismWithoutTheAuthBoxGoesOn", kCramOnly, "user", false, "secret",
                  "/HIDE/", "", true, ""},
        LoginCase{"WrongPassword", kLoginAndPlain, "user", false, "wrong-one", "/HIDE/", "LOGIN",
                  false, "535"},
        LoginCase{"WrongPasswordByPlainIsNotTriedAgain", kPlainOnly, "user", true, "wrong-one",
                  "/HIDE/", "PLAIN", false, "535"}),
    [](const auto& testCase) { return testCase.param.name; });

// Compares the whole failure line, where the table above checks just a piece of it.
TEST_F(EmailChannelTest, TheFailureForAServerWithoutLoginOrPlainNamesTheServer) {
    test::SmtpTestServer server(kCramOnly);
    auto settings = settingsFor(server);
    settings.smtpLogin = "user";

    auto result = deliver(settings, threeFiles(), nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(m_log.back(), "SMTP " + server.address() + ": " + kNeither + "CRAM-MD5)");
}

// Ten files of 20 000 random bytes: each makes a part of about 27 KB in Base64.
std::vector<std::pair<std::string, std::string>> tenFiles(std::size_t oversizedAt = 99) {
    std::vector<std::pair<std::string, std::string>> files;
    for (unsigned i = 0; i < 10; ++i) {
        // The index runs from 0 to 9, so the default of 99 enlarges no file. An enlarged one has
        // 120 009 bytes, about 160 KB in Base64, and exceeds a 100 000-byte limit on its own.
        auto size = i == oversizedAt ? 120000 : 20000;
        files.emplace_back("F" + std::to_string(i) + ".bin", binaryBytes(size, 100 + i));
    }
    return files;
}

TEST_F(EmailChannelTest, AQueueOverTheSizeLimitGoesAsSeveralMessagesInQueueOrder) {
    // About 280 KB in one message; the server takes 100 000 bytes.
    test::SmtpTestServer server({"--size-limit", "100000"});
    auto namesAndBytes = tenFiles();
    auto files = queue(namesAndBytes);
    RecordingProgress progress;

    auto result = deliver(settingsFor(server), files, &progress);

    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(*result) << ::testing::PrintToString(m_log) << server.log();
    auto stored = server.messages();
    // At about 27 KB each, no more than three files fit in 100 000 bytes, so ten files need at
    // least four messages; the check is a loose lower bound and does not fix how they are grouped.
    ASSERT_GE(stored.size(), 3u);
    std::vector<std::string> names;
    // Not reset between messages: it walks the whole queue, so a file that is missing, doubled or
    // out of order shows up as a mismatch at its position.
    std::size_t file = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1));
        auto raw = test::readFile(stored[i]);
        EXPECT_LE(raw.size(), 100000u);
        auto message = test::readMessage(stored[i], m_dir / std::to_string(i));
        // Every message in the usual form.
        EXPECT_TRUE(message.hasHeader("Subject: DAZ"));
        EXPECT_TRUE(message.hasHeader("From: branch@example.test"));
        EXPECT_TRUE(message.hasHeader("To: office@example.test"));
        EXPECT_EQ(message.contentType, "multipart/mixed");
        EXPECT_EQ(message.bodyTexts, 0);
        // The parts reported as delivered are exactly the messages, one by one.
        ASSERT_LT(i, m_parts.size());
        EXPECT_EQ(message.attachmentNames, m_parts[i]);
        for (std::size_t a = 0; a < message.attachmentNames.size(); ++a, ++file) {
            ASSERT_LT(file, namesAndBytes.size());
            EXPECT_EQ(message.attachmentNames[a], namesAndBytes[file].first);
            EXPECT_EQ(message.attachmentBytes[a], namesAndBytes[file].second);
        }
    }
    EXPECT_EQ(file, namesAndBytes.size());
    // The loop has shown that each message has its part; equal counts rule out a part reported
    // without a message.
    EXPECT_EQ(m_parts.size(), stored.size());
    // The server was never handed a message over its limit.
    for (const auto& line : server.commands()) EXPECT_THAT(line, Not(HasSubstr("552")));
    // The counter covers the whole queue and does not start again with each message.
    EXPECT_EQ(progress.started.front(), "Email 1/10 F0.bin");
    EXPECT_EQ(progress.started.back(), "Email 10/10 F9.bin");
    EXPECT_EQ(progress.lastSent, progress.lastTotal);
}

TEST_F(EmailChannelTest, AFileTooLargeForAnyMessageFailsAloneAndTheOthersGo) {
    test::SmtpTestServer server({"--size-limit", "100000"});
    // File 4 is the oversized one, with files before and after it, to show that the queue goes on
    // past it.
    auto namesAndBytes = tenFiles(4);
    auto files = queue(namesAndBytes);

    auto result = deliver(settingsFor(server), files, nullptr);

    ASSERT_TRUE(result.has_value());
    // One file left behind is enough for false, although nine were delivered. The reported parts
    // tell which ones went.
    EXPECT_FALSE(*result);
    std::vector<std::string> reported;
    for (const auto& part : m_parts) reported.insert(reported.end(), part.begin(), part.end());
    EXPECT_THAT(reported, ElementsAre("F0.bin", "F1.bin", "F2.bin", "F3.bin", "F5.bin", "F6.bin",
                                      "F7.bin", "F8.bin", "F9.bin"));
    // Taken from the data because of the added tail: the log must say 120009, not 120000.
    const auto size = std::to_string(namesAndBytes[4].second.size());
    EXPECT_THAT(
        m_log,
        Contains(AllOf(
            StartsWith("Файл " + DisplayPath(files[4]) + " (" + size + " байт) не отправлен"),
            HasSubstr("SMTP сервер " + server.address()), HasSubstr("не больше 100000 байт"))))
        << ::testing::PrintToString(m_log);
    // The reason comes last, as with any failed delivery.
    EXPECT_THAT(m_log.back(), StartsWith("Не отправлено файлов: 1, "));
    std::size_t attachments = 0;
    for (const auto& stored : server.messages())
        attachments += test::readMessage(stored, m_dir.path()).attachmentNames.size();
    EXPECT_EQ(attachments, 9u);
}

TEST_F(EmailChannelTest, AFailureAfterTheFirstMessageLeavesTheRestUnreported) {
    // The server takes one message and answers the next with 451, so the delivery breaks off
    // between two parts of one queue.
    test::SmtpTestServer server({"--size-limit", "100000", "--accept-messages", "1"});
    auto files = queue(tenFiles());

    auto result = deliver(settingsFor(server), files, nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    ASSERT_EQ(server.messages().size(), 1u);
    // Just the accepted message is reported. Whoever acts on the reports must not see files that
    // are still waiting to be sent.
    ASSERT_EQ(m_parts.size(), 1u);
    EXPECT_EQ(test::readMessage(server.messages()[0], m_dir.path()).attachmentNames, m_parts[0]);
    EXPECT_THAT(m_log.back(), HasSubstr("451"));
}

TEST_F(EmailChannelTest, AQueueWithinTheLimitGoesAsOneMessageAsAlways) {
    test::SmtpTestServer server({"--size-limit", "10000000"});
    auto files = queue(tenFiles());

    auto result = deliver(settingsFor(server), files, nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result) << ::testing::PrintToString(m_log);
    EXPECT_EQ(server.messages().size(), 1u);
    ASSERT_EQ(m_parts.size(), 1u);
    EXPECT_EQ(m_parts[0].size(), 10u);
    // One connection: the size was stated with MAIL FROM and the server took it.
    EXPECT_THAT(server.commands(),
                Contains(StartsWith("MAIL FROM:<branch@example.test> SIZE=")).Times(1));
    // Nothing beyond the usual file lines is logged when the queue is not split.
    EXPECT_EQ(m_log, fileLines(files));
}

TEST_F(EmailChannelTest, ARefusedRecipientFailsWithTheServersReply) {
    test::SmtpTestServer server({"--refuse-rcpt", "office@example.test"});

    auto result = deliver(settingsFor(server), threeFiles(), nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_THAT(m_log.back(), AllOf(HasSubstr("550"), HasSubstr("recipient refused")));
    // After the refusal the session is still closed in the proper way, not just dropped.
    EXPECT_TRUE(server.received("QUIT"));
    EXPECT_TRUE(server.messages().empty());
}

TEST_F(EmailChannelTest, TwoAddressesInTheRecipientBoxGoOutAsOneRecipient) {
    test::SmtpTestServer server;
    auto settings = settingsFor(server);
    settings.emailTo = "a@example.test, b@example.test";

    auto result = deliver(settings, threeFiles(), nullptr);

    // The outcome is not checked further, as the test is about the command sent: the text of the
    // box goes out as it stands and is not split at the comma.
    ASSERT_TRUE(result.has_value());
    auto commands = server.commands();
    EXPECT_THAT(commands, Contains(StartsWith("RCPT")).Times(1));
    EXPECT_THAT(commands, Contains("RCPT TO:<a@example.test, b@example.test>"));
}

TEST_F(EmailChannelTest, FallsBackToHeloWhenEhloIsRefused) {
    // Extensions are announced in the reply to EHLO, so after HELO there are none to use. The
    // delivery works because these settings have no user name and so need no login.
    test::SmtpTestServer server({"--refuse-ehlo"});

    auto result = deliver(settingsFor(server), threeFiles(), nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result) << ::testing::PrintToString(m_log);
    EXPECT_TRUE(server.received("HELO "));
}

// One row of refused input: field selects the setting that value replaces, and must be one of the
// four words compared in the test, or the settings would stay valid.
struct InjectionCase {
    const char* name;
    const char* field;
    const char* value;
};

class EmailChannelInjectionTest : public EmailChannelTest,
                                  public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(EmailChannelInjectionTest, RefusesBeforeConnecting) {
    const auto& row = GetParam();
    test::SmtpTestServer server;
    auto settings = settingsFor(server);
    std::string field = row.field;
    std::string value = row.value;
    if (field == "from") settings.emailFrom = value;
    if (field == "to") settings.emailTo = value;
    if (field == "login") settings.smtpLogin = value;
    // The port of the live server is appended, so a host that slipped through could reach it and
    // leave a trace in commands().
    if (field == "server") settings.smtpServer = value + ":" + std::to_string(server.port());
    auto files = threeFiles();

    auto result = deliver(settings, files, nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    // Three file lines and the refusal: the queue is logged before the settings are turned down.
    ASSERT_EQ(m_log.size(), 4u);
    EXPECT_FALSE(m_log.back().empty());
    // The refusal may quote the bad value but must not carry its line breaks into the log, where
    // they would look like further entries.
    EXPECT_EQ(m_log.back().find_first_of("\r\n"), std::string::npos) << m_log.back();
    // Not even a greeting has been sent, so the refusal comes from the check of the settings and
    // not from the server's answer.
    EXPECT_TRUE(server.commands().empty()) << ::testing::PrintToString(server.commands());
    for (const auto& file : files) EXPECT_TRUE(std::filesystem::exists(file));
}

// Each value would change the SMTP dialogue or the address if it were inserted as is. "a@x>
// SIZE=1" inside MAIL FROM:<...> closes the bracket early and adds a parameter; the sender with a
// line break would put a second recipient command on a line of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailChannelInjectionTest,
    ::testing::Values(InjectionCase{"SenderWithCommand", "from", "a@x\r\nRCPT TO:<evil@x>"},
                      InjectionCase{"SenderClosingBracket", "from", "a@x> SIZE=1"},
                      InjectionCase{"RecipientWithLineFeed", "to", "office@x\nBcc: evil@x"},
                      InjectionCase{"RecipientWithTwoBracketPairs", "to", "<a@x> <b@y>"},
                      InjectionCase{"LoginWithLineBreak", "login", "user\r\nNOOP"},
                      InjectionCase{"HostWithLineBreak", "server", "127.0.0.1\r\nRSET"},
                      InjectionCase{"HostWithUserInfo", "server", "evil@127.0.0.1"},
                      InjectionCase{"HostWithPath", "server", "127.0.0.1/x"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST_F(EmailChannelTest, AFileGoneFromTheQueueFailsBeforeConnecting) {
    test::SmtpTestServer server;
    auto files = threeFiles();
    // Removed before the delivery starts, unlike the file that shrinks on its way: this must be
    // noticed while no connection exists yet.
    std::filesystem::remove(files[1]);

    auto result = deliver(settingsFor(server), files, nullptr);

    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_EQ(std::vector(m_log.begin(), m_log.begin() + 3), fileLines(files));
    EXPECT_THAT(m_log.back(), HasSubstr(files[1].string()));
    EXPECT_TRUE(server.commands().empty());
}

TEST_F(EmailChannelTest, AnUndecodableStoredPasswordEndsTheCycleBeforeAnyLogLine) {
    LiveSettings settings;
    settings.smtpPassStored = "12x";

    auto result = deliver(settings, threeFiles(), nullptr);

    // An error value and not false: the stored password is decoded before the file lines are
    // written, so the log stays empty and the reason travels in the error itself.
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_TRUE(m_log.empty());
}

}  // namespace
}  // namespace ferrybox
