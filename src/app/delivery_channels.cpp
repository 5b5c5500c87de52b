/*
 * Builds one send cycle's email and FTP channels from the same settings, giving each its own
 * PasswordCodec; neither is left null here.
 */
#include "app/delivery_channels.h"

#include "transfer/email/email_channel.h"
#include "transfer/ftp/ftp_channel.h"

namespace ferrybox {

DeliveryChannels MakeDeliveryChannels(const LiveSettings& settings) {
    DeliveryChannels channels;
    channels.email = std::make_unique<EmailChannel>(settings, PasswordCodec());
    channels.ftp = std::make_unique<FtpChannel>(settings, PasswordCodec());
    return channels;
}

}  // namespace ferrybox
