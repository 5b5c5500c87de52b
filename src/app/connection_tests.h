#pragma once

#include "app/connection_test_report.h"
#include "settings/live_settings.h"

namespace ferrybox {

// The e-mail and FTP connection tests, as the settings window's test buttons report them.
class ConnectionTests {
public:
    static ConnectionTestReport email(const LiveSettings& settings);
    static ConnectionTestReport ftp(const LiveSettings& settings);
};

}  // namespace ferrybox
