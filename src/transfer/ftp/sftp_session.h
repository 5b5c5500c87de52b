#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "transfer/ftp/curl_upload_source.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

struct FtpLimits;
struct FtpLogin;

// One logged-in SFTP connection, carried by libcurl (over libssh2): each step is one transfer on
// the same handle, which keeps the SSH connection between them. Paths are absolute, taken from
// the server's root as the FTP channel takes its remote directory. Every failure's text starts
// with "SFTP host:port: ".
class SftpSession {
public:
    using BytesSent = CurlUploadSource::BytesSent;

    // Connects, checks the server's key against login.hostKey, and only then logs in: by
    // login.keyFile where one is set (its passphrase is the password), else by password. A key
    // that is not pinned or differs ends it before any login, and offeredHostKey (where given)
    // receives its fingerprint.
    static std::expected<std::unique_ptr<SftpSession>, TransferError> open(
        const FtpLogin& login, const FtpLimits& limits, std::string* offeredHostKey = nullptr);
    // "/<remoteDir>/<name>": the directory from the server's root, empty parts dropped.
    static std::string remotePath(std::string_view remoteDir, std::string_view name = {});

    ~SftpSession();

    // The remote directory exists (a stat of it); a delivery never creates one, as over FTP.
    std::expected<void, TransferError> checkDirectory(std::string_view remoteDir);
    // Uploads one local file to path, replacing a file of that name.
    std::expected<void, TransferError> store(const std::filesystem::path& localFile,
                                             const std::string& path, const BytesSent& progress);
    // The size the server holds for path; one other than localSize fails with both named.
    std::expected<void, TransferError> checkStoredSize(const std::string& path,
                                                       std::uint64_t localSize);
    // Renames from to to, replacing a file of that name (SFTP's own rename refuses to).
    std::expected<void, TransferError> rename(const std::string& from, const std::string& to);
    // Ends the connection without waiting on a server that stopped answering.
    void close();

    // "SFTP host:port: <why>"
    TransferError failure(TransferError::Kind kind, std::string_view why) const;

private:
    struct State;
    explicit SftpSession(std::unique_ptr<State> state);

    // One step on path (absolute, unencoded); a connection lost in between is made anew, with
    // the same key check, since no step depends on a current directory.
    std::expected<void, TransferError> perform(std::string_view step, const std::string& path);

    std::unique_ptr<State> m_state;
};

}  // namespace ferrybox
