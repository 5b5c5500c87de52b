#pragma once

#include <QIcon>
#include <QPixmap>
#include <optional>

#include "settings/live_settings.h"

namespace ferrybox {

// The program's own pictures, drawn at run time so that no image file has to travel with the
// executable. The numbers are the image-list roles shared by the tray menu, the tabs and the
// delivery-type list.
class AppIcons {
public:
    enum Image : int {
        Ftp = 1,
        GeneralSettings = 2,
        Exit = 3,
        About = 4,
        Settings = 5,
        Email = 6,
        FtpAndEmail = 7,
        Log = 8,
    };

    static QIcon image(int index);
    static QPixmap imagePixmap(int index, int size);
    static QIcon programIcon();
    static QPixmap programPixmap(int size);
    // The program's icon with the failure mark: a channel has failed too often in a row.
    static QIcon failingProgramIcon();
    static QPixmap failingProgramPixmap(int size);
    // The picture that stands for a delivery type; no type (no item chosen) stands for both.
    static int imageForDeliveryType(std::optional<DeliveryType> type);
};

}  // namespace ferrybox
