#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "ftp_test_server.h"

namespace ferrybox::test {

// A test against one FtpTestServer that the test starts with the options it needs. When the test
// fails, the server's log and every command it received are printed.
class FtpServerFixture : public ::testing::Test {
protected:
    void TearDown() override;

    FtpTestServer& startServer(FtpTestServerOptions options = {});

    std::optional<FtpTestServer> m_server;
};

}  // namespace ferrybox::test
