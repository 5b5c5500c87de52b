/*
 * Runs FtpChannel deliveries against a test FTP server and compares both sides: the result and log
 * lines of the channel, and the commands and files of the server. A typical test starts a server
 * with an option that makes it behave in one particular way, writes files into a queue folder,
 * adjusts the settings and delivers. Parameterized suites on the same fixture cover transfer
 * modes, password sources, unusable settings and line breaks in command arguments. Log texts and
 * command sequences are mostly compared exactly, so a change in wording or in the order of
 * commands shows up here.
 */
#include "transfer/ftp/ftp_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ftp_server_fixture.h"
#include "platform/code_page_1251.h"
#include "support/random_bytes.h"
#include "support/temp_dir.h"
#include "transfer/folder_files_of.h"
#include "transfer/recording_progress.h"

namespace ferrybox {
namespace {

using test::FtpTestServer;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The channel and the password cases share this codec, so what a case stores with encode() can be
// decoded by the channel under test.
const PasswordCodec kCodec("Ab12Cd");

// GoogleTest appends this to the test's name, so the name field of every case has to be unique in
// its suite and made of letters and digits, without blanks or dashes.
const auto caseName = [](const auto& testCase) { return testCase.param.name; };
// Used as the connect limit where the connection is expected to fail, to keep that test short.
constexpr std::chrono::milliseconds kShortLimit{400};

using test::RecordingProgress;

// Every byte value, and plenty of CR LF pairs that a text-mode transfer would rewrite.
std::string binaryBytes(std::size_t size, unsigned seed) {
    // The seed fixes the content, which lets different files get different bytes.
    std::string bytes = test::randomBytes(size, seed);
    // Two bytes are replaced by two, so the size stays as asked. The condition at + 1 < size keeps
    // the pair inside the string and skips the loop for sizes 0 and 1. For 3,000,000 bytes this
    // places 3000 pairs, the last at 2,999,000.
    for (std::size_t at = 0; at + 1 < size; at += 1000) bytes.replace(at, 2, "\r\n");
    return bytes;
}

class FtpChannelTest : public test::FtpServerFixture {
protected:
    // Writes the files into m_queue and returns their paths in the given order, which is also the
    // expected order of upload. They have to share one folder, because FolderFilesOf takes the
    // folder from the first path alone.
    std::vector<std::filesystem::path> queue(
        const std::vector<std::pair<std::string, std::string>>& namesAndBytes) {
        std::vector<std::filesystem::path> files;
        for (const auto& [name, bytes] : namesAndBytes) {
            files.push_back(m_queue / name);
            test::writeFile(files.back(), bytes);
        }
        return files;
    }

    // The log line expected for a file whose upload is attempted, whether or not it succeeds.
    // Tests of a failure therefore pass the files up to and including the failing one, then add
    // the error line.
    static std::vector<std::string> fileLines(const std::vector<std::filesystem::path>& files) {
        std::vector<std::string> lines;
        for (const auto& file : files) lines.push_back("Файл на отправку " + file.string());
        return lines;
    }

    // A delivery can end in three ways. An error in result means the settings cannot be used at
    // all; false means this delivery failed and the reason is in the log; true means it went
    // through, which still allows single files to be held back. Tests therefore check that result
    // has a value before they look at the value itself.
    struct Outcome {
        std::expected<bool, TransferError> result;
        std::vector<std::string> log;
    };

    // Each call builds a new channel that is gone on return, so a test that needs to ask the
    // channel something afterwards, such as heldBack(), has to create its own.
    static Outcome deliver(const LiveSettings& settings,
                           const std::vector<std::filesystem::path>& files,
                           ProgressSink* progress = nullptr, FtpLimits limits = {}) {
        FtpChannel channel(settings, kCodec, limits);
        SendLog log;
        // Shows that the channel appends to a log already in use. The line is dropped again below,
        // so a channel that cleared the log first would come out one line short in the comparison.
        log.add("earlier line");
        Outcome outcome{false, {}};
        outcome.result = channel.deliver(log, test::FolderFilesOf(files), progress);
        outcome.log.assign(log.lines().begin() + 1, log.lines().end());
        return outcome;
    }

    // GoogleTest builds a new fixture object for every test, so each starts with its own queue
    // folder.
    test::TempDir m_queue;
};

struct ModeCase {
    friend void PrintTo(const ModeCase& testCase, std::ostream* out) { *out << testCase.name; }
    std::string name;
    bool passive;
    // As the server's record shows it. A real PORT command also carries two numbers for the port,
    // which change from run to run; the record is compared for equality and has the address part
    // alone.
    std::string dataCommand;
};

class FtpChannelModes : public FtpChannelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FtpChannelModes, UploadsEveryFileThroughOneConnectionIntoTheDirectoryFromTheRoot) {
    // The login starts elsewhere, so only a change to "/" first lands the files in /in/daily.
    auto& server = startServer(test::FtpTestServerOptions().loginIn("/home"));
    std::filesystem::create_directories(server.root() / "in" / "daily");
    // The first file is binary and large, the second mixes CR LF with a bare LF, so a transfer in
    // text mode could not keep both intact.
    auto files = queue({{"F1.dbf", binaryBytes(3'000'000, 1)}, {"l2.txt", "line\r\nline\n"}});
    auto settings = server.settings("in/daily");
    settings.ftpPassive = GetParam().passive;
    // The blanks and the tab around the address must not get in the way of connecting.
    settings.ftpServer = " \t" + server.address() + "  ";
    RecordingProgress progress;

    auto outcome = deliver(settings, files, &progress);

    ASSERT_TRUE(outcome.result) << outcome.result.error().message;
    EXPECT_TRUE(*outcome.result);
    EXPECT_EQ(outcome.log, fileLines(files));
    const auto& data = GetParam().dataCommand;
    EXPECT_THAT(server.commands(), ElementsAreArray(std::vector<std::string>{
                                       "USER branch", "PASS ****", "PWD", "FEAT", "OPTS UTF8 ON",
                                       "TYPE I", "CWD /", "CWD in/daily", data, "STOR F1.dbf",
                                       "SIZE F1.dbf", data, "STOR l2.txt", "SIZE l2.txt", "QUIT"}));
    // The uploaded copies must match byte for byte, and the originals must still be in the queue:
    // delivering does not remove them.
    for (const auto& file : files) {
        EXPECT_EQ(test::readFile(server.root() / "in" / "daily" / file.filename()),
                  test::readFile(file))
            << file;
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_THAT(progress.started, ElementsAre("FTP 1/2 F1.dbf", "FTP 2/2 l2.txt"));
    // Progress counts within a file, not over the queue: the last values belong to l2.txt, whose
    // "line\r\nline\n" is 4 + 2 + 4 + 1 = 11 bytes.
    EXPECT_EQ(progress.lastSent, 11u);
    EXPECT_EQ(progress.lastTotal, 11u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpChannelModes,
                         ::testing::Values(ModeCase{"Passive", true, "PASV"},
                                           ModeCase{"Active", false, "PORT 127,0,0,1"}),
                         caseName);

TEST_F(FtpChannelTest, TemporaryNamesAreRenamedOnlyOnceTheServerHasTheWholeFile) {
    auto& server = startServer();
    std::filesystem::create_directories(server.root() / "in");
    // What a cut upload left behind, and an older copy under the real name.
    test::writeFile(server.root() / "in" / "F1.dbf.part", "cut off");
    test::writeFile(server.root() / "in" / "l2.txt", "yesterday");
    auto files = queue({{"F1.dbf", binaryBytes(300'000, 2)}, {"l2.txt", "line\r\n"}});
    auto settings = server.settings("in");
    settings.ftpTempUpload = true;

    auto outcome = deliver(settings, files);

    ASSERT_TRUE(outcome.result) << outcome.result.error().message;
    EXPECT_TRUE(*outcome.result) << ::testing::PrintToString(outcome.log);
    EXPECT_EQ(outcome.log, fileLines(files));
    // The order carries the guarantee: for each file SIZE is asked of the .part name, and RNFR and
    // RNTO follow only after it. The older l2.txt is replaced by the rename itself, with no DELE
    // before it, so the real name is not removed by a separate command.
    EXPECT_THAT(
        server.commands(),
        ElementsAreArray({"USER branch", "PASS ****", "PWD", "FEAT", "OPTS UTF8 ON", "TYPE I",
                          "CWD /", "CWD in", "PASV", "STOR F1.dbf.part", "SIZE F1.dbf.part",
                          "RNFR F1.dbf.part", "RNTO F1.dbf", "PASV", "STOR l2.txt.part",
                          "SIZE l2.txt.part", "RNFR l2.txt.part", "RNTO l2.txt", "QUIT"}));
    // Comparing every entry with the queue file of the same name covers both leftovers: the cut
    // .part must be overwritten and renamed away, and "yesterday" must be gone from l2.txt.
    std::vector<std::string> onServer;
    for (const auto& entry : std::filesystem::directory_iterator(server.root() / "in")) {
        onServer.push_back(entry.path().filename().string());
        EXPECT_EQ(test::readFile(entry.path()), test::readFile(m_queue / entry.path().filename()));
    }
    EXPECT_THAT(onServer, ::testing::UnorderedElementsAre("F1.dbf", "l2.txt"));
}

// The first name fits into Windows-1251, including the "№" sign; the characters in the second have
// no code there. That file alone is held back with a log line, the third still goes, and the
// delivery counts as successful.
TEST_F(FtpChannelTest, AServerWithoutUtf8GetsWindows1251NamesAndANameItCannotHoldWaits) {
    auto& server = startServer(test::FtpTestServerOptions().withoutUtf8());
    const std::string folder = "Входящие";
    // The directory is created under its Windows-1251 bytes because CWD will arrive with those
    // bytes.
    std::filesystem::create_directories(server.root() / CodePage1251::fromUtf8(folder));
    auto files = queue({{"F1 отчет №1.dbf", "one"}, {"F2 受信.dbf", "two"}, {"F3.dbf", "three"}});
    // Built here and not through deliver(), since heldBack() is asked after the delivery.
    FtpChannel channel(server.settings(folder), kCodec);
    SendLog log;

    auto result = channel.deliver(log, test::FolderFilesOf(files), nullptr);

    ASSERT_TRUE(result) << result.error().message;
    EXPECT_TRUE(*result) << ::testing::PrintToString(log.lines());
    EXPECT_THAT(log.lines(),
                ElementsAre(fileLines({files[0]})[0],
                            "FTP " + server.address() + ": имя файла " + files[1].string() +
                                " не записывается в кодировке Windows-1251, а сервер не "
                                "предлагает UTF-8 (в ответе на FEAT нет UTF8); файл остается в "
                                "очереди",
                            fileLines({files[2]})[0]));
    // Held-back files are given as bare names in the native form, as in the queue, not as full
    // paths.
    EXPECT_THAT(channel.heldBack(), ElementsAre(files[1].filename().native()));
    // The server received the bytes of Windows-1251, and stored them as its names.
    auto commands = server.commands();
    EXPECT_THAT(commands, Not(::testing::Contains("OPTS UTF8 ON")));
    EXPECT_THAT(commands, ::testing::Contains("CWD " + CodePage1251::fromUtf8(folder)));
    EXPECT_THAT(commands, ::testing::Contains("STOR " + CodePage1251::fromUtf8("F1 отчет №1.dbf")));
    auto stored = server.root() / CodePage1251::fromUtf8(folder);
    EXPECT_EQ(test::readFile(stored / CodePage1251::fromUtf8("F1 отчет №1.dbf")), "one");
    EXPECT_EQ(test::readFile(stored / "F3.dbf"), "three");
    // Two entries, F1 and F3, mean that nothing was stored for F2 under a substitute name either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stored),
                            std::filesystem::directory_iterator()),
              2);
}

// The server confirms the upload with 226 but keeps 5 of the 10 bytes, so the SIZE comparison is
// what reveals the loss. Without it the rename would put a cut file under the real name.
TEST_F(FtpChannelTest, AFileStoredCutShortFailsTheDeliveryAndIsNeverRenamed) {
    auto& server = startServer(test::FtpTestServerOptions().cutting("F2.dbf.part"));
    auto files = queue({{"F1.dbf", "one"}, {"F2.dbf", "0123456789"}, {"F3.dbf", "three"}});
    auto settings = server.settings("/");
    settings.ftpTempUpload = true;

    auto outcome = deliver(settings, files);

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    // F3 has no line because the delivery stops at the first file that fails.
    auto expected = fileLines({files[0], files[1]});
    expected.push_back("FTP " + server.address() +
                       ": SIZE F2.dbf.part: сервер ответил 226, но хранит 5 байт из 10 "
                       "отправленных; файл остается в очереди");
    EXPECT_EQ(outcome.log, expected);
    auto commands = server.commands();
    EXPECT_THAT(commands, Not(::testing::Contains("RNFR F2.dbf.part")));
    EXPECT_EQ(commands.back(), "QUIT");
    // The cut file stays on the server under its temporary name, where a reader looking for F2.dbf
    // does not find it.
    EXPECT_EQ(test::readFile(server.root() / "F2.dbf.part"), "01234");
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F2.dbf"));
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F3.dbf.part"));
}

TEST_F(FtpChannelTest, AServerWithoutSizeIsNamedOnceAndTheFilesGoAsBefore) {
    auto& server = startServer(test::FtpTestServerOptions().withoutSize());
    auto files = queue({{"F1.dbf", "one"}, {"F2.dbf", "two"}});

    auto outcome = deliver(server.settings("/"), files);

    ASSERT_TRUE(outcome.result);
    EXPECT_TRUE(*outcome.result);
    auto expected = fileLines(files);
    // The notice comes before the first file line and appears once for the whole delivery,
    // although it concerns both files. The missing check does not turn the result into a failure.
    expected.insert(expected.begin(), "FTP " + server.address() +
                                          ": сервер не предлагает команду SIZE (её нет в ответе "
                                          "на FEAT), размер выгруженных файлов не сверяется");
    EXPECT_EQ(outcome.log, expected);
    for (const auto& line : server.commands()) EXPECT_FALSE(line.starts_with("SIZE")) << line;
}

// F1.dbf does not exist on the server, so its rename goes through; F2.dbf does, and the server
// answers 550. The uploaded data then remains as F2.dbf.part, the older file keeps its content,
// and F3 is not tried.
TEST_F(FtpChannelTest, ARefusedRenameFailsTheDeliveryWithTheServersAnswer) {
    auto& server = startServer(test::FtpTestServerOptions().refusingRenameOver());
    test::writeFile(server.root() / "F2.dbf", "kept by the server");
    auto files = queue({{"F1.dbf", "one"}, {"F2.dbf", "two"}, {"F3.dbf", "three"}});
    auto settings = server.settings("/");
    settings.ftpTempUpload = true;

    auto outcome = deliver(settings, files);

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    auto expected = fileLines({files[0], files[1]});
    expected.push_back("FTP " + server.address() +
                       ": RNTO F2.dbf: 550 Cannot rename over an existing file.");
    EXPECT_EQ(outcome.log, expected);
    EXPECT_EQ(server.commands().back(), "QUIT");
    EXPECT_EQ(test::readFile(server.root() / "F1.dbf"), "one");
    EXPECT_EQ(test::readFile(server.root() / "F2.dbf"), "kept by the server");
    EXPECT_EQ(test::readFile(server.root() / "F2.dbf.part"), "two");
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F3.dbf.part"));
    // F1 did arrive, yet even its original stays in the queue folder after the failed delivery.
    for (const auto& file : files) EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(FtpChannelTest, AnEmptyRemoteDirectoryIsSentAsItIsAndTheServerDecides) {
    {
        auto& strict = startServer(test::FtpTestServerOptions().refusingEmptyCwd());
        auto outcome = deliver(strict.settings(""), queue({{"F1.txt", "x"}}));
        ASSERT_TRUE(outcome.result);
        EXPECT_FALSE(*outcome.result);
        // The refusal comes before the first upload, so the log holds the error line and no line
        // for the file.
        EXPECT_THAT(outcome.log,
                    ElementsAre("FTP " + strict.address() +
                                ": CWD : 501 Syntax error: command needs an argument."));
        // "CWD " ends in a blank: the command goes out with an empty argument and is not left out.
        // After the refusal the channel still says QUIT.
        EXPECT_THAT(strict.commands(),
                    ElementsAre("USER branch", "PASS ****", "PWD", "FEAT", "OPTS UTF8 ON", "TYPE I",
                                "CWD /", "CWD ", "QUIT"));
    }
    // This server takes it for "/".
    auto& lenient = startServer();
    auto files = queue({{"F1.txt", "x"}});
    auto outcome = deliver(lenient.settings(""), files);
    ASSERT_TRUE(outcome.result);
    EXPECT_TRUE(*outcome.result);
    // The same command is sent here, so the different result comes from the server's answer and
    // not from a special case in the channel.
    EXPECT_THAT(lenient.commands(), ::testing::Contains("CWD "));
    EXPECT_EQ(test::readFile(lenient.root() / "F1.txt"), "x");
}

TEST_F(FtpChannelTest, AWrongPasswordFailsWithTheServersAnswerAndNeverShowsThePassword) {
    auto& server = startServer();
    auto settings = server.settings("");
    settings.ftpPassBox = "wrong-pass";
    auto outcome = deliver(settings, queue({{"F1.txt", "x"}}));
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    // No file is tried without a login, so the error is the only line. Stopping on a wrong size
    // also protects the access to log[0] below.
    ASSERT_EQ(outcome.log.size(), 1u);
    // The line names the login and quotes the server's answer, but must leave out the password
    // that was typed.
    EXPECT_THAT(outcome.log[0], HasSubstr("'branch'"));
    EXPECT_THAT(outcome.log[0], HasSubstr("530 Authentication failed."));
    EXPECT_THAT(outcome.log[0], Not(HasSubstr("wrong-pass")));
    // The server is told the client is leaving, though libcurl would just drop the connection.
    EXPECT_THAT(server.commands(), ElementsAre("USER branch", "PASS ****", "QUIT"));
}

TEST_F(FtpChannelTest, AnUnreachableServerLeavesTheErrorTextAlone) {
    LiveSettings settings;
    // A port where nothing listens, so the connection attempt fails.
    settings.ftpServer = "127.0.0.1:" + std::to_string(test::closedPort());
    settings.ftpLogin = "branch";
    // The connect limit alone is shortened, to 400 ms; the read limit keeps its default.
    auto outcome = deliver(settings, queue({{"F1.txt", "x"}}), nullptr,
                           FtpLimits{kShortLimit, FtpLimits().read});
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    ASSERT_EQ(outcome.log.size(), 1u);
    EXPECT_THAT(outcome.log[0],
                HasSubstr("FTP " + settings.ftpServer + ": Не удалось подключиться к серверу"));
}

// The server refuses STOR for F2.dbf. The file's line is logged before its upload begins, so it
// appears together with the error, while F3 leaves no trace in the log or on the server.
TEST_F(FtpChannelTest, ARefusedWriteStopsTheDeliveryAfterTheLinesOfTheFilesTried) {
    auto& server = startServer(test::FtpTestServerOptions().refusing("F2.dbf"));
    auto files = queue({{"F1.dbf", "one"}, {"F2.dbf", "two"}, {"F3.dbf", "three"}});

    auto outcome = deliver(server.settings("/"), files);

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    auto expected = fileLines({files[0], files[1]});
    expected.push_back("FTP " + server.address() + ": STOR F2.dbf: 550 Permission denied.");
    EXPECT_EQ(outcome.log, expected);
    // The connection is closed with a QUIT, and the queue is left as it was.
    EXPECT_EQ(server.commands().back(), "QUIT");
    for (const auto& file : files) EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(server.root() / "F3.dbf"));
}

TEST_F(FtpChannelTest, AMissingRemoteDirectoryIsReportedWithTheServersAnswer) {
    auto& server = startServer();
    auto outcome = deliver(server.settings("in/daily"), queue({{"F1.txt", "x"}}));
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    ASSERT_EQ(outcome.log.size(), 1u);
    // The text after the code 550 is left open; the command and the code are what the channel must
    // pass on.
    EXPECT_THAT(outcome.log[0],
                ::testing::StartsWith("FTP " + server.address() + ": CWD in/daily: 550 "));
}

struct PasswordCase {
    friend void PrintTo(const PasswordCase& testCase, std::ostream* out) { *out << testCase.name; }
    std::string name;
    // "/HIDE/" is the placeholder that sends the channel to the stored password; any other text is
    // used as typed.
    std::string box;
    std::string stored;
};

class FtpChannelPasswords : public FtpChannelTest,
                            public ::testing::WithParamInterface<PasswordCase> {};

// The login works with "secret" and not with another password, so a successful delivery proves
// which source was taken. In TypedNotSaved the stored password decodes to "old", which would be
// refused, so the text in the box must have won.
TEST_P(FtpChannelPasswords, TheBoxTextIsUsedUnlessItIsThePlaceholder) {
    auto& server = startServer();
    auto settings = server.settings("");
    settings.ftpRemoteDir = "/";
    settings.ftpPassBox = GetParam().box;
    settings.ftpPassStored = GetParam().stored;
    auto outcome = deliver(settings, queue({{"F1.txt", "x"}}));
    ASSERT_TRUE(outcome.result);
    EXPECT_TRUE(*outcome.result) << ::testing::PrintToString(outcome.log);
}

// An empty stored value must do no harm as long as a password was typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpChannelPasswords,
    ::testing::Values(PasswordCase{"Placeholder", "/HIDE/", kCodec.encode("secret")},
                      PasswordCase{"TypedNotSaved", "secret", kCodec.encode("old")},
                      PasswordCase{"TypedNothingStored", "secret", ""}),
    caseName);

struct SetUpFaultCase {
    friend void PrintTo(const SetUpFaultCase& testCase, std::ostream* out) {
        *out << testCase.name;
    }
    std::string name;
    std::string server;  // "@" stands for the test server's address
    std::string passBox;
    std::string passStored;
    // A part of the expected error text, looked for both in the settings check and in the
    // delivery.
    std::string message;
};

class FtpChannelSetUpFaults : public FtpChannelTest,
                              public ::testing::WithParamInterface<SetUpFaultCase> {};

// Unusable settings are reported as an error and not as false, unlike a refused login or an
// unreachable server. checkSettings() and deliver() must agree on the message, the log stays
// empty, and the running server sees no command, although a password fault leaves its address
// valid.
TEST_P(FtpChannelSetUpFaults, EndTheCycleWithoutConnecting) {
    auto& server = startServer();
    auto settings = server.settings("/");
    // For "@" the fixture's own address stays in place, which makes the password the only fault.
    if (GetParam().server != "@") settings.ftpServer = GetParam().server;
    settings.ftpPassBox = GetParam().passBox;
    settings.ftpPassStored = GetParam().passStored;
    // The send cycle asks before any channel delivers, so that this fault fails FTP alone.
    auto checked = FtpChannel(settings, kCodec).checkSettings();
    ASSERT_FALSE(checked);
    EXPECT_THAT(checked.error().message, HasSubstr(GetParam().message));
    auto outcome = deliver(settings, queue({{"F1.txt", "x"}}));
    ASSERT_FALSE(outcome.result);
    EXPECT_THAT(outcome.result.error().message, HasSubstr(GetParam().message));
    EXPECT_THAT(outcome.log, IsEmpty());
    EXPECT_THAT(server.commands(), IsEmpty());
}

TEST_F(FtpChannelTest, NamesWithALineBreakAreTheOnlyOnesItCannotCarry) {
    FtpChannel channel(startServer().settings("/"), kCodec);
    EXPECT_TRUE(channel.checkSettings());
    // Quotes, blanks and Cyrillic letters are no obstacle; nullopt means the name is accepted.
    EXPECT_EQ(channel.refusesName("/q/F1 \"x\" отчет.dbf"), std::nullopt);
    for (const char* name : {"/q/F1\n.txt", "/q/F1\r.txt"}) {
        auto why = channel.refusesName(name);
        ASSERT_TRUE(why) << name;
        EXPECT_THAT(*why, HasSubstr("не выгружается на FTP"));
        // The reason has to stay on one line, so the name's own line break must not be copied into
        // it.
        EXPECT_THAT(*why, Not(HasSubstr("\n")));
    }
}

// The last case uses the placeholder, so the channel has to decode "12a456"; the message must show
// "12a", the part that is no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpChannelSetUpFaults,
    ::testing::Values(SetUpFaultCase{"PortMissing", "127.0.0.1:", "secret", "",
                                     "Порт '' в адресе FTP-сервера не является целым числом"},
                      SetUpFaultCase{
                          "PortOutOfRange", "127.0.0.1:70000", "secret", "",
                          "Порт '70000' в адресе FTP-сервера вне пределов от 1 до 65535"},
                      SetUpFaultCase{"StoredPasswordNoNumber", "@", "/HIDE/", "12a456", "12a"}),
    caseName);

struct InjectionCase {
    friend void PrintTo(const InjectionCase& testCase, std::ostream* out) { *out << testCase.name; }
    std::string name;
    std::string remoteDir;
    std::string user;
    std::string password;
    std::string fileName;
    // Where the line break was found, in the words of the log line.
    std::string what;
};

class FtpChannelInjection : public FtpChannelTest,
                            public ::testing::WithParamInterface<InjectionCase> {};

// An FTP command ends at its line break, so the rest of such an argument would reach the server as
// a command of its own: "in\r\nDELE F0.txt" would become a CWD and a DELE. The delivery is refused
// as a whole before connecting, even though the first file, F1.txt, has a harmless name. The
// result is false with one log line, not an error.
TEST_P(FtpChannelInjection, ALineBreakInACommandArgumentIsRefusedBeforeConnecting) {
    auto& server = startServer();
    auto settings = server.settings(GetParam().remoteDir);
    settings.ftpLogin = GetParam().user;
    settings.ftpPassBox = GetParam().password;
    // The faulty name comes second, so checking names one at a time during the upload would be too
    // late: F1.txt would already be on the server.
    auto files = queue({{"F1.txt", "x"}, {GetParam().fileName, "y"}});

    auto outcome = deliver(settings, files);

    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    ASSERT_EQ(outcome.log.size(), 1u);
    // "@" stands for the queued file, its line break shown as "?".
    auto what = GetParam().what;
    if (what.ends_with('@')) what.replace(what.size() - 1, 1, (m_queue / "F2?.txt").string());
    EXPECT_EQ(outcome.log[0], "FTP " + server.address() + ": " + what +
                                  " есть перевод строки или символ NUL, который оборвал бы "
                                  "команду FTP; ничего не отправлено");
    EXPECT_THAT(server.commands(), IsEmpty());
    for (const auto& file : files) EXPECT_TRUE(std::filesystem::exists(file));
}

// The password is built with an explicit length of 7, because a plain literal would end at the NUL
// and leave the harmless "sec".
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpChannelInjection,
    ::testing::Values(
        InjectionCase{"RemoteDir", "in\r\nDELE F0.txt", "branch", "secret", "F2.txt",
                      "в поле «удаленный каталог»"},
        InjectionCase{"User", "/", "branch\nSITE x", "secret", "F2.txt", "в поле «логин»"},
        InjectionCase{"Password", "/", "branch", std::string("sec\0ret", 7), "F2.txt",
                      "в поле «пароль»"},
        InjectionCase{"FileName", "/", "branch", "secret", "F2\r.txt", "в имени файла @"}),
    caseName);

TEST_F(FtpChannelTest, AStalledDataConnectionHitsTheReadLimit) {
    auto& server = startServer(test::FtpTestServerOptions().stalling("F1.dbf"));
    // Larger than what the socket buffers on both ends can take in.
    auto files = queue({{"F1.dbf", binaryBytes(48'000'000, 3)}});
    // The limit holds for every reply on the control connection too, so it leaves a loaded
    // machine's server time to answer the commands before the upload.
    constexpr std::chrono::milliseconds kStallLimit{2000};
    // The connect limit keeps its default, so the two seconds apply to replies and data alone.
    auto outcome =
        deliver(server.settings("/"), files, nullptr, FtpLimits{FtpLimits().connect, kStallLimit});
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    // The message gives the limit in seconds, 2000 ms as "2 с", so a change of kStallLimit has to
    // be made in this text too.
    EXPECT_THAT(outcome.log,
                ElementsAre(fileLines(files)[0], "FTP " + server.address() +
                                                     ": STOR F1.dbf: Передача остановилась: сервер "
                                                     "ничего не принял за 2 с"));
}

TEST_F(FtpChannelTest, AServerGoneMidUploadFailsTheDeliveryAndNotTheProgram) {
    auto& server = startServer(test::FtpTestServerOptions().exitingDuring("F1.dbf"));
    // Far more than the socket buffers take in, so that sending goes on into the closed
    // connection: a broken pipe there must be an error, not a signal that ends the process.
    // The control connection closed too, and that is what the line says, as it does when the
    // whole file fitted into the buffers before the server left.
    auto files = queue({{"F1.dbf", binaryBytes(48'000'000, 4)}});
    auto outcome = deliver(server.settings("/"), files);
    // Reaching this line is part of the check: a signal from the broken pipe would have ended the
    // test process inside deliver().
    ASSERT_TRUE(outcome.result);
    EXPECT_FALSE(*outcome.result);
    // The file's own line comes first because it is logged before sending starts; the error then
    // names the command that was under way.
    EXPECT_THAT(outcome.log,
                ElementsAre(fileLines(files)[0],
                            "FTP " + server.address() + ": STOR F1.dbf: сервер закрыл соединение"));
}

}  // namespace
}  // namespace ferrybox
