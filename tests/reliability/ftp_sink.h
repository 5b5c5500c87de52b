#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"
#include "upload_sink.h"

namespace ferrybox::test {

// tests/servers/ftp_server.py on 127.0.0.1, with whatever fault options a test gives it. Uploads
// land in root(); every command it receives is kept in a record.
class FtpSink : public UploadSink {
public:
    static constexpr char kUser[] = "branch";
    static constexpr char kPassword[] = "secret";

    explicit FtpSink(std::vector<std::string> options = {});

    const std::filesystem::path& root() const override { return m_root; }
    // "127.0.0.1:<port>"
    std::string address() const;
    std::vector<std::string> commands() const override;
    // How many STOR commands named this file.
    int storCount(const std::string& name) const;
    std::string log() const override { return m_process->log(); }
    std::vector<Key> ftpKeys() const override;

private:
    TempDir m_dir;
    std::filesystem::path m_root;
    std::filesystem::path m_record;
    std::unique_ptr<ServerProcess> m_process;
};

}  // namespace ferrybox::test
