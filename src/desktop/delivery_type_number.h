#pragma once

#include <optional>

#include "settings/live_settings.h"

namespace ferrybox {

// The settings keep the delivery type as a number, the item index of the window's type list
// (LiveSettings::deliveryType, TipUpload in data.ini); the desktop works with DeliveryType. No
// type for a number this program does not know.
std::optional<DeliveryType> deliveryTypeOf(int number);
int deliveryTypeNumber(DeliveryType type);

}  // namespace ferrybox
