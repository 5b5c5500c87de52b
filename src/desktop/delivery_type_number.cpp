/*
 * Converts delivery types to plain numbers and back, checking each number on its way in.
 */
#include "desktop/delivery_type_number.h"

namespace ferrybox {

std::optional<DeliveryType> deliveryTypeOf(int number) {
    switch (static_cast<DeliveryType>(number)) {
        case DeliveryType::Email:
        case DeliveryType::Ftp:
        case DeliveryType::FtpAndEmail:
            return static_cast<DeliveryType>(number);
    }
    // Reached by numbers that match no case.
    return std::nullopt;
}

int deliveryTypeNumber(DeliveryType type) { return static_cast<int>(type); }

}  // namespace ferrybox
