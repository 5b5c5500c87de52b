#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "transfer/transfer_error.h"

namespace ferrybox {

class CurlHandle;

// The certificate rule of every TLS connection the channels open: the server's chain must lead
// to a trusted root and the certificate must name the host that was asked for. Trusted are the
// system's roots and, where the settings name one, an extra CA file beside them.
class VerifiedTls {
public:
    // Sets the rule on a handle before it connects. A CA file that cannot be read or that the
    // TLS library refuses fails with a text for the user (LocalFile, Setting); nothing has been
    // sent by then. systemRootsToo false trusts the extra CA file alone: a narrower rule, for a
    // first try that is cheap on every further connection of the handle (FTPS data connections).
    static std::expected<void, TransferError> require(const CurlHandle& handle,
                                                      const std::filesystem::path& extraCaFile,
                                                      bool systemRootsToo = true);
};

}  // namespace ferrybox
