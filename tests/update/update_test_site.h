#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/server_process.h"
#include "support/temp_dir.h"
#include "update/release_signer.h"

namespace ferrybox::test {

// A release folder served over HTTP on 127.0.0.1 by tests/servers/http_server.py, with the
// publisher's key to sign what is put there.
class UpdateTestSite {
public:
    // serverArguments: fault options of the server (--truncate NAME, --stall NAME, ...).
    explicit UpdateTestSite(std::vector<std::string> serverArguments = {});

    std::string baseUrl() const;
    const std::filesystem::path& folder() const { return m_folder; }
    const ReleaseSigner& signer() const { return m_signer; }

    enum class Signing { None, Prehashed, Legacy };
    void publish(std::string_view name, std::string_view bytes,
                 Signing signing = Signing::Prehashed);
    // Every path requested so far, in order.
    std::vector<std::string> requests() const;
    std::string serverLog() const { return m_server->log(); }
    void stop() { m_server->stop(); }

private:
    TempDir m_dir;
    std::filesystem::path m_folder;
    ReleaseSigner m_signer;
    std::filesystem::path m_record;
    std::unique_ptr<ServerProcess> m_server;
};

}  // namespace ferrybox::test
