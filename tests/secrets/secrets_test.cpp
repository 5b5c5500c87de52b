// Deliveries of the real program, one pass with delivery type 2, against the real FTP and SMTP
// test servers, with passwords that the test alone knows. Whatever the outcome, nothing the
// program writes (its folder with the logs, queues, archive and data.ini; its standard output and
// error) holds a password in clear or in the forms it takes on the wire, and the stored form
// stays in data.ini alone, which stays owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "settings/password_codec.h"
#include "smtp_test_server.h"
#include "support/program_run.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

const std::string kSmtpUser = "branch-mail";
const std::string kFtpUser = "branch-ftp";
// Letters, digits and the characters that URLs and login lines treat specially.
const std::string kSmtpPassword = "Mq4#smtp%Pw:2026@x";
const std::string kFtpPassword = "Kx7/ftp&Pw;2026 y";
// Accepted by neither server. It is searched for like the others, since a refused password must
// not show up in a log either.
const std::string kWrongPassword = "Zr9!wrong+Pw=2026";

// Turns each three bytes into 24 bits and those into four digits of 6 bits. Missing bytes at the
// end count as zero and their digits become '=': "ab" gives "YWI=", and empty input gives an empty
// string.
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        auto byte = [&](std::size_t k) {
            // Where char is signed, a byte above 0x7F would otherwise become a huge unsigned value
            // and spill over its neighbours in the chunk.
            return i + k < bytes.size()
                       ? static_cast<unsigned>(static_cast<unsigned char>(bytes[i + k]))
                       : 0u;
        };
        unsigned chunk = byte(0) << 16 | byte(1) << 8 | byte(2);
        // Counts the bytes from this group to the end: 1 left gives two '=' signs, 2 left give
        // one, 3 or more give none.
        std::size_t present = bytes.size() - i;
        out += kDigits[(chunk >> 18) & 0x3F];
        out += kDigits[(chunk >> 12) & 0x3F];
        out += present > 1 ? kDigits[(chunk >> 6) & 0x3F] : '=';
        out += present > 2 ? kDigits[chunk & 0x3F] : '=';
    }
    return out;
}

// Keeps the characters that a URL may carry as they are and writes each other byte as % and two
// uppercase hex digits, so "a@b" becomes "a%40b".
std::string percentEncoded(std::string_view text) {
    std::string out;
    // The loop variable is unsigned because std::isalnum is undefined for negative values other
    // than EOF.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Every form a password could leak in: clear, as AUTH LOGIN and AUTH PLAIN send it, as a URL
// carries it.
std::vector<std::string> leakForms(const std::string& user, const std::string& password) {
    // AUTH PLAIN joins identity, user and password with zero bytes, and the identity may be empty
    // or repeat the user, hence two forms. They are encoded whole, because the encoding of a
    // password changes with its position in the text. The zero is added as a char, since a "\0"
    // literal would append nothing.
    return {password, base64(password), base64(std::string(1, '\0') + user + '\0' + password),
            base64(user + '\0' + user + '\0' + password), percentEncoded(password)};
}

// Gives -1 when the file cannot be examined, which equals no real mode. The mask keeps the setuid,
// setgid and sticky bits, so a stray one of those also fails the comparison.
int modeOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Delivered means the server has the files and the channel's queue does not; Kept means they still
// wait in the queue.
enum class Expect { Delivered, Kept };

// One combination of servers and settings with its outcome for each channel. The passwords here
// are what data.ini holds, while the servers accept kSmtpPassword and kFtpPassword in each row.
struct SecretsCase {
    const char* name;
    // The servers: running or not, and what they accept.
    bool smtpRunning;
    std::vector<std::string> smtpOptions;
    bool ftpRunning;
    // What data.ini says.
    std::string smtpPassword;
    // Sets only the SSL key in data.ini. Whether the server speaks TLS depends on smtpOptions, so
    // a row that expects delivery needs the two to agree.
    bool smtpTls;
    std::string ftpUser;
    std::string ftpPassword;
    Expect email;
    Expect ftp;
};

// Test names show the case's name, not the bytes of its passwords.
void PrintTo(const SecretsCase& row, std::ostream* out) { *out << row.name; }

// Gives each case a program folder, home, export folder and server folder under one temporary
// root, so the search can cover all that lies in the program folder.
class SecretsTest : public ::testing::TestWithParam<SecretsCase> {
protected:
    SecretsTest() {
        for (const auto& folder : {home, program, exportDir, runtime, ftpRoot, capture}) {
            std::filesystem::create_directory(folder);
        }
        // The program runs from this copy, so its queues, logs and archive land beside it, in the
        // folder that is searched afterwards.
        std::filesystem::copy_file(FERRYBOX_BINARY, program / "ferrybox");
    }

    // The FTP server, unless the case has none; it accepts kFtpUser with kFtpPassword alone.
    std::unique_ptr<test::ServerProcess> startFtp() {
        // A null result makes the test write an address where nobody listens.
        if (!GetParam().ftpRunning) return nullptr;
        return std::make_unique<test::ServerProcess>(
            "ftp_server.py",
            std::vector<std::string>{"--root", ftpRoot.string(), "--record",
                                     (root / "ftp-record.txt").string(), "--user", kFtpUser,
                                     "--password", kFtpPassword},
            root.path());
    }

    // Needs the addresses of the servers, so they have to be started before this is called.
    void writeSettings(const std::string& smtpAddress, const std::string& ftpAddress) {
        const auto& row = GetParam();
        PasswordCodec codec;
        auto text = "[GENERAL]\r\nDir=" + exportDir.string() +
                    "\r\nTipUpload=2\r\nSettleSeconds=0\r\n"
                    "[SMTP]\r\nSERVER=" +
                    smtpAddress +
                    "\r\nFROM=branch@example.test\r\n"
                    "TO=office@example.test\r\nLOGIN=" +
                    kSmtpUser + "\r\nAU=1\r\nSSL=" + (row.smtpTls ? "1" : "0") +
                    "\r\nCAFILE=" + test::TestCertificates::get().file("ca.pem").string() +
                    "\r\nPASSWORD=" + codec.encode(row.smtpPassword) +
                    "\r\n[FTP]\r\nServer=" + ftpAddress + "\r\nLogin=" + row.ftpUser +
                    "\r\nRemoutDir=/\r\nPassMode=1\r\nPASSWORD=" + codec.encode(row.ftpPassword) +
                    "\r\n";
        test::writeFile(program / "data.ini", text);
        ::chmod((program / "data.ini").c_str(), 0600);
        // The file has to hold exactly these texts, so the codec must give the same result each
        // time it encodes the same password.
        storedForms = {codec.encode(row.smtpPassword), codec.encode(row.ftpPassword)};
    }

    std::vector<std::string> environment() const {
        return {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                "PATH=/usr/bin:/bin"};
    }

    // Every file below the program folder: its path from there, then its bytes.
    std::vector<std::pair<std::string, std::string>> programFiles() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(program)) {
            auto name = std::filesystem::relative(entry.path(), program).string();
            bool regular = entry.is_regular_file() && entry.path().filename() != "ferrybox";
            files.emplace_back(name, regular ? test::readFile(entry.path()) : std::string());
        }
        return files;
    }

    // Declared first, because the paths below are built from it.
    test::TempDir root;
    std::filesystem::path home = root / "home";
    std::filesystem::path program = root / "prog";
    std::filesystem::path exportDir = root / "export";
    std::filesystem::path runtime = root / "run";
    std::filesystem::path ftpRoot = root / "ftp";
    std::filesystem::path capture = root / "capture";
    std::vector<std::string> storedForms;
};

// Runs the program once and first confirms that the case took the intended road. Only then does it
// search the written files and both output streams, since a pass that never reached a server could
// not leak much.
TEST_P(SecretsTest, NoPasswordInAnythingTheProgramWrites) {
    const auto& row = GetParam();
    auto smtpOptions = row.smtpOptions;
    smtpOptions.insert(smtpOptions.end(), {"--user", kSmtpUser, "--password", kSmtpPassword});
    test::SmtpTestServer smtp(smtpOptions);
    // The server object is used further down, so a case without SMTP starts it and stops it at
    // once.
    if (!row.smtpRunning) smtp.stop();
    auto ftp = startFtp();
    // Nothing listens on port 1 of the loopback address.
    writeSettings(row.smtpRunning ? smtp.address() : "127.0.0.1:1",
                  ftp ? "127.0.0.1:" + std::to_string(ftp->port()) : "127.0.0.1:1");
    test::writeFile(exportDir / "F0001.txt", "report one");
    test::writeFile(exportDir / "z0002.dbf", "report two");

    auto output = test::runProgram(program / "ferrybox", {}, environment(), capture);

    // A channel that kept its queue is what the exit status tells cron.
    bool kept = row.email == Expect::Kept || row.ftp == Expect::Kept;
    // One kept queue is enough for status 3: RefusedAtGreeting delivers by FTP and still ends with
    // 3. A wrong status stops the test here.
    ASSERT_EQ(output.exitStatus, kept ? 3 : 0) << output.errors;
    // The outcome the case is about, so that the search below covers that road.
    auto archived = std::filesystem::exists(program / "Sents" / "F0001.txt");
    EXPECT_EQ(std::filesystem::exists(program / "ForEmail" / "F0001.txt"),
              row.email == Expect::Kept)
        << smtp.log();
    EXPECT_EQ(std::filesystem::exists(program / "ForFTP" / "F0001.txt"), row.ftp == Expect::Kept);
    // One successful channel is enough for the archive. In LoginOverPlainConnection the file is
    // therefore in Sents and in ForFTP at the same time.
    EXPECT_EQ(archived, row.email == Expect::Delivered || row.ftp == Expect::Delivered);
    if (row.smtpRunning) {
        // Both exported files travel in a single message, so a delivery counts 1 and not 2.
        EXPECT_EQ(smtp.messages().size(), row.email == Expect::Delivered ? 1u : 0u);
    }
    EXPECT_EQ(std::filesystem::exists(ftpRoot / "F0001.txt"), row.ftp == Expect::Delivered);

    std::vector<std::string> secrets;
    // Each password is combined with each user, because the AUTH PLAIN forms depend on both. That
    // makes 3 x 3 x 5 = 45 forms; where the row's user is kFtpUser some of them repeat, which does
    // no harm.
    for (const auto& password : {kSmtpPassword, kFtpPassword, kWrongPassword}) {
        for (const auto& user : {kSmtpUser, kFtpUser, row.ftpUser}) {
            for (auto& form : leakForms(user, password)) secrets.push_back(form);
        }
    }
    std::vector<std::pair<std::string, std::string>> written = programFiles();
    written.emplace_back("<standard output>", output.out);
    written.emplace_back("<standard error>", output.errors);
    for (const auto& [name, bytes] : written) {
        for (const auto& secret : secrets) {
            EXPECT_EQ(name.find(secret), std::string::npos) << name << " names " << secret;
            EXPECT_EQ(bytes.find(secret), std::string::npos) << name << " holds " << secret;
        }
        // data.ini has already been searched for the clear and wire forms above; it is exempt only
        // from the search for the stored form.
        if (name == "data.ini") continue;
        for (const auto& stored : storedForms) {
            EXPECT_EQ(bytes.find(stored), std::string::npos) << name << " holds the stored form";
        }
    }
    auto settings = test::readFile(program / "data.ini");
    // Had the stored forms changed, finding them in no other file would prove nothing, so they
    // must still be here.
    for (const auto& stored : storedForms) EXPECT_NE(settings.find(stored), std::string::npos);
    EXPECT_NE(settings.find("IS=1"), std::string::npos) << "the send record was written";
    // writeSettings() wrote no IS key, so the IS=1 found above shows that the program has changed
    // the file, and this checks the mode after that change.
    EXPECT_EQ(modeOf(program / "data.ini"), 0600);
}

const std::vector<std::string> kTls = test::tlsOptions("localhost");

// The values are positional, and the user and both passwords are all strings, so swapped ones
// would still compile. Rows with ftpRunning false expect Kept for FTP because no server is there,
// whatever their password.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretsTest,
    ::testing::Values(SecretsCase{"BothDelivered", true, kTls, true, kSmtpPassword, true, kFtpUser,
                                  kFtpPassword, Expect::Delivered, Expect::Delivered},
                      SecretsCase{"WrongPasswords", true, kTls, true, kWrongPassword, true,
                                  kFtpUser, kWrongPassword, Expect::Kept, Expect::Kept},
                      SecretsCase{"UnknownFtpUser", true, kTls, true, kSmtpPassword, true, "nobody",
                                  kFtpPassword, Expect::Delivered, Expect::Kept},
                      SecretsCase{"RefusedAtGreeting",
                                  true,
                                  {"--fail", "greeting=421 closing"},
                                  true,
                                  kSmtpPassword,
                                  true,
                                  kFtpUser,
                                  kFtpPassword,
                                  Expect::Kept,
                                  Expect::Delivered},
                      SecretsCase{"LoginOverPlainConnection",
                                  true,
                                  {"--auth", "LOGIN", "--require-auth"},
                                  false,
                                  kSmtpPassword,
                                  false,
                                  kFtpUser,
                                  kFtpPassword,
                                  Expect::Delivered,
                                  Expect::Kept},
                      SecretsCase{"ServersGone",
                                  false,
                                  {},
                                  false,
                                  kSmtpPassword,
                                  true,
                                  kFtpUser,
                                  kFtpPassword,
                                  Expect::Kept,
                                  Expect::Kept}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace ferrybox
