#pragma once

#include <string>

#include "platform/date_time.h"
#include "settings/delivery_type.h"

namespace ferrybox {

// The settings as the settings window holds them right now, saved or not. The send cycle, the
// deliveries, the connection tests and the timers read this model, never the file; data.ini is
// its persistent copy: SettingsTable gives each field its key, its default in the file and the
// control that edits it.
struct LiveSettings {
    // General tab
    bool startWithSystem = false;  // the autostart entry exists
    bool desktopShortcut = false;
    std::string exportDir;
    int deliveryType = 0;  // a DeliveryType as the type list's item index
    std::string checkIntervalText = "15";
    TimeOfDay reminderTime{17, 0, 0};
    std::string reminderIntervalText = "15";
    std::string reminderMessage;
    // How long a new file must keep its size and time before a send cycle takes it. No control
    // edits it; it is loaded with the rest and left in the file when saving.
    int settleSeconds = 2;
    // After how many failed passes in a row a channel is shown as failing; 0: never.
    int alertAfter = 3;

    // E-mail tab
    std::string emailTo;
    std::string emailFrom;
    std::string smtpServer;
    std::string smtpLogin;
    bool smtpAuth = true;
    bool smtpSsl = false;
    std::string smtpPassBox;     // "/HIDE/" while the stored password stands
    std::string smtpPassStored;  // the stored form
    // An extra trusted root for STARTTLS, beside the system's. No control edits it; it is loaded
    // with the rest and left in the file as it stands when saving.
    std::string smtpCaFile;

    // FTP tab
    std::string ftpServer;
    std::string ftpLogin;
    std::string ftpRemoteDir;
    bool ftpPassive = true;
    // Each file goes up as "<name>.part" and is renamed once it is whole, so the server never
    // shows a partial file under its real name.
    bool ftpTempUpload = false;
    std::string ftpPassBox;     // "/HIDE/" while the stored password stands
    std::string ftpPassStored;  // the stored form
    // "sftp" for SFTP and empty otherwise (FtpProtocol::choose sets it together with ftpTls), so
    // files written before SFTP existed keep their bytes.
    std::string ftpProtocol;
    bool ftpTls = false;  // AUTH TLS, and TLS data connections, while the protocol is not SFTP
    // The SFTP server key's fingerprint, "SHA256:<base64>" as ssh-keygen -lf prints it. A
    // delivery to a server that shows another key, or with none pinned, stops before the login.
    std::string ftpHostKey;
    // An OpenSSH private key for the SFTP login, tried before the password; the FTP password is
    // its passphrase where it has one.
    std::string ftpKeyFile;
    // An extra trusted root for FTPS, beside the system's; like smtpCaFile, no control edits it.
    std::string ftpCaFile;

    friend bool operator==(const LiveSettings&, const LiveSettings&) = default;
};

// The text a password box shows while the stored password stands.
inline constexpr char kPasswordPlaceholder[] = "/HIDE/";

}  // namespace ferrybox
