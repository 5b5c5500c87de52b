#include "app/delivery_channels.h"

namespace ferrybox {

DeliveryChannels MakeDeliveryChannels([[maybe_unused]] const LiveSettings& settings) {
    DeliveryChannels channels;
    // One line per channel: channels.email = ...; channels.ftp = ...;
    return channels;
}

}  // namespace ferrybox
