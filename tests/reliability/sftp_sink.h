#pragma once

#include <memory>

#include "support/sshd_server.h"
#include "upload_sink.h"

namespace ferrybox::test {

// OpenSSH's sshd (tests/servers/sshd_server.py) on 127.0.0.1 with its key pinned; its log lines
// from the first login on are the commands. Needs root for its account: available() is false,
// and nothing runs, otherwise.
class SftpSink : public UploadSink {
public:
    SftpSink();
    static bool available();

    const std::filesystem::path& root() const override { return m_root; }
    std::vector<std::string> commands() const override;
    std::string log() const override;
    std::vector<Key> ftpKeys() const override;

private:
    std::unique_ptr<SshdServer> m_server;
    std::filesystem::path m_root;
};

}  // namespace ferrybox::test
