#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/live_settings.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

struct FtpTestServerOptions {
    std::vector<std::string> refuseStor;  // file names answered with 550
    std::vector<std::string> stallStor;   // file names whose data is never read
    std::vector<std::string> cutStor;     // file names stored half, though answered with 226
    std::string loginDir = "/";           // where a login starts, below the root
    bool refuseEmptyCwd = false;          // "CWD " without argument: 501, not a change to "/"
    bool refuseRenameOver = false;        // RNTO onto an existing file: 550, not a replacement
    // File names whose first bytes end the server process, as a server that goes down mid-upload.
    std::vector<std::string> exitDuringStor;
    // FEAT without UTF8, names kept (and recorded) as the bytes that arrive.
    bool noUtf8 = false;
    // No SIZE command, none in FEAT.
    bool noSize = false;
    // QUIT answered with 221 and the connection kept open, so whatever a client sends after its
    // QUIT is recorded.
    bool stayAfterQuit = false;
    // A test certificate (TestCertificates: "localhost", "wronghost", "untrusted"): AUTH TLS
    // with it, required before login and for every data connection.
    std::string tlsCertificate;

    FtpTestServerOptions& refusing(std::string name);
    FtpTestServerOptions& stalling(std::string name);
    FtpTestServerOptions& cutting(std::string name);
    FtpTestServerOptions& exitingDuring(std::string name);
    FtpTestServerOptions& loginIn(std::string dir);
    FtpTestServerOptions& refusingEmptyCwd();
    FtpTestServerOptions& refusingRenameOver();
    FtpTestServerOptions& withoutUtf8();
    FtpTestServerOptions& withoutSize();
    FtpTestServerOptions& stayingAfterQuit();
    FtpTestServerOptions& withTls(std::string certificate = "localhost");
};

// tests/servers/ftp_server.py on 127.0.0.1: one user whose home is root(), every command it
// receives kept in a record.
class FtpTestServer {
public:
    static constexpr char kUser[] = "branch";
    static constexpr char kPassword[] = "secret";

    explicit FtpTestServer(FtpTestServerOptions options = FtpTestServerOptions());

    const std::filesystem::path& root() const { return m_root; }
    int port() const { return m_process->port(); }
    // "127.0.0.1:<port>"
    std::string address() const;
    // Every command line received so far; PASS shows as "PASS ****", and the numbers of a PORT
    // command after the address are dropped so that records compare.
    std::vector<std::string> commands() const;
    std::string log() const { return m_process->log(); }

    // The FTP tab filled in for this server, passive mode, the password typed into the box;
    // for a TLS server with FTPS on and the test CA as FTP/CAFILE.
    LiveSettings settings(const std::string& remoteDir) const;

private:
    TempDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_record;
    std::unique_ptr<ServerProcess> m_process;
    bool m_tls = false;
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort();

}  // namespace ferrybox::test
