#pragma once

#include <memory>

#include "support/server_process.h"
#include "support/temp_dir.h"
#include "upload_sink.h"

namespace ferrybox::test {

// OpenSSH's sshd (tests/servers/sshd_server.py) on 127.0.0.1 with its key pinned; its log lines
// from the first login on are the commands. Needs root for its account: available() is false,
// and nothing runs, otherwise.
class SftpSink : public UploadSink {
public:
    static constexpr char kUser[] = "ferrybox-sftp";
    static constexpr char kPassword[] = "Sftp-Pass-1";

    SftpSink();
    static bool available();

    const std::filesystem::path& root() const override { return m_root; }
    std::vector<std::string> commands() const override;
    std::string log() const override;
    std::vector<Key> ftpKeys() const override;

private:
    TempDir m_dir;
    std::filesystem::path m_root;
    std::string m_hostKey;
    std::unique_ptr<ServerProcess> m_process;
};

}  // namespace ferrybox::test
