#pragma once

#include <optional>
#include <string>

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/delivery_channel.h"
#include "transfer/ftp/ftp_limits.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class FtpConversation;
class SftpSession;
struct FtpLogin;

// SendByFtp: uploads the FTP queue, file by file in list order, into one remote directory taken
// from the server's root, all through one control connection (FTP, FTPS) or one SSH connection
// (SFTP, to a server whose key is pinned). Where the server offers SIZE, and always over SFTP,
// each stored file's size is checked against the local one before it counts as delivered.
class FtpChannel : public DeliveryChannel {
public:
    // settings: a snapshot taken when the cycle starts.
    FtpChannel(LiveSettings settings, PasswordCodec codec, FtpLimits limits = {});

    // A port that is no number from 1 to 65535, an undecodable stored password.
    std::expected<void, TransferError> checkSettings() const override;
    // A CR, LF or NUL in the name would end the STOR command early.
    std::optional<std::string> refusesName(const std::filesystem::path& file) const override;

    // Errors: the faults of checkSettings().
    // false, with the reason as the last log line: anything that failed from connecting on, or
    // a setting or file name that would break an FTP command line.
    std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                               ProgressSink* progress) override;
    // Names that the server's coding (Windows-1251 where it lists no UTF8) cannot carry.
    std::vector<FolderFiles::Name> heldBack() const override { return m_heldBack; }

private:
    static std::optional<std::string> refusal(const FtpLogin& login, const FolderFiles& files);
    std::expected<void, TransferError> uploadAll(FtpConversation& session, const FtpLogin& login,
                                                 SendLog& log, const FolderFiles& files,
                                                 ProgressSink* progress);
    std::expected<bool, TransferError> deliverBySftp(SendLog& log, const FtpLogin& login,
                                                     const FolderFiles& files,
                                                     ProgressSink* progress);
    std::expected<void, TransferError> uploadAllBySftp(SftpSession& session, const FtpLogin& login,
                                                       SendLog& log, const FolderFiles& files,
                                                       ProgressSink* progress);

    LiveSettings m_settings;
    PasswordCodec m_codec;
    FtpLimits m_limits;
    std::vector<FolderFiles::Name> m_heldBack;
};

}  // namespace ferrybox
