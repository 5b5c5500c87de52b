#pragma once

#include "settings/live_settings.h"
#include "settings/password_codec.h"
#include "transfer/delivery_channel.h"
#include "transfer/email/mail_address.h"
#include "transfer/email/smtp_failure.h"
#include "transfer/email/smtp_session_options.h"
#include "transfer/transfer_error.h"

namespace ferrybox {

class MailMessage;

// Mails the whole e-mail queue as the attachments of one message through the
// SMTP server of the e-mail tab, or, where that message would exceed the server's SIZE limit,
// as several messages within it, each reported as delivered as soon as the server takes it.
// Always logs in with the stored password, never the box's.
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
    struct Envelope {
        SmtpSessionOptions options;
        MailAddress from;
        MailAddress to;
    };

    std::expected<Envelope, TransferError> envelope(std::string password) const;
    bool deliverInParts(SendLog& log, const FolderFiles& files, const Envelope& envelope,
                        const MailMessage& whole, const SmtpFailure& refusal,
                        ProgressSink* progress) const;

    LiveSettings m_settings;
    PasswordCodec m_codec;
};

}  // namespace ferrybox
