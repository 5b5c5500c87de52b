#pragma once

#include <memory>

#include "settings/live_settings.h"
#include "transfer/delivery_channel.h"

namespace ferrybox {

// The channels for one send cycle, made from the settings as they stand when it starts. A null
// channel is one this program cannot use yet.
struct DeliveryChannels {
    std::unique_ptr<DeliveryChannel> email;
    std::unique_ptr<DeliveryChannel> ftp;
};

DeliveryChannels MakeDeliveryChannels(const LiveSettings& settings);

}  // namespace ferrybox
