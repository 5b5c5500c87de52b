#pragma once

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/delivery_channel.h"

namespace ferrybox {

// SendByEmail: mails the whole e-mail queue as the attachments of one message through the
// SMTP server of the e-mail tab. Always logs in with the stored password, never the box's.
class EmailChannel : public DeliveryChannel {
public:
    // settings: a snapshot taken when the cycle starts.
    EmailChannel(LiveSettings settings, PasswordCodec codec);

    // The stored password must decode.
    std::expected<void, TransferError> checkSettings() const override;

    // An undecodable stored password is the one error; every other failure is false with its
    // text in the log, after one "Файл на отправку" line per file.
    std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                               ProgressSink* progress) override;

private:
    std::expected<void, std::string> send(const std::string& password, const FolderFiles& files,
                                          ProgressSink* progress) const;

    LiveSettings m_settings;
    PasswordCodec m_codec;
};

}  // namespace ferrybox
