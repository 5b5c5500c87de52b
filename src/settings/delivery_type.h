#pragma once

namespace ferrybox {

// Which channels a send cycle fills and delivers: the item index of the settings window's type
// list and the number stored as TipUpload in data.ini.
enum class DeliveryType : int { Email = 0, Ftp = 1, FtpAndEmail = 2 };

}  // namespace ferrybox
