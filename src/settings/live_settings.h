#pragma once

#include <string>

#include "platform/date_time.h"

namespace ferrybox {

// Delivery type, the item index of the settings window's type list.
enum class DeliveryType : int { Email = 0, Ftp = 1, FtpAndEmail = 2 };

// The settings as the settings window holds them right now, saved or not. The send cycle, the
// deliveries, the connection tests and the timers read this model, never the file; data.ini is
// its persistent copy (SettingsTable gives each field its key). Each field names the control
// that edits it.
struct LiveSettings {
    // General tab
    bool startWithSystem = false;             // CheckBoxStart (the autostart entry exists)
    bool desktopShortcut = false;             // CheckBoxIconDeskTop
    std::string exportDir;                    // EditLocalDir            GENERAL/Dir
    int deliveryType = 0;                     // ComboBoxTipUpload       GENERAL/TipUpload
    std::string checkIntervalText = "15";     // EditIntervalCheck/UpDown1  GENERAL/IntervalCheck
    TimeOfDay reminderTime{17, 0, 0};         // PickerTimeMess          GENERAL/TimeMess
    std::string reminderIntervalText = "15";  // EditIntervalMess/UpDown2   GENERAL/IntervalMess
    std::string reminderMessage;              // MemoMess                GENERAL/Message
    // GENERAL/SettleSeconds: how long a new file must keep its size and time before a send cycle
    // takes it. No control edits it; it is loaded with the rest and left in the file when saving.
    int settleSeconds = 2;
    // After how many failed passes in a row a channel is shown as failing; 0: never.
    int alertAfter = 3;  // EditAlertAfter/UpDownAlertAfter GENERAL/AlertAfter

    // E-mail tab
    std::string emailTo;         // EditEmailTo     SMTP/TO
    std::string emailFrom;       // EditEmailFrom   SMTP/FROM
    std::string smtpServer;      // EditSmtp        SMTP/SERVER
    std::string smtpLogin;       // EditEmailLogin  SMTP/LOGIN
    bool smtpAuth = true;        // CheckBoxSmtpAu  SMTP/AU
    bool smtpSsl = false;        // CheckBoxSSL     SMTP/SSL
    std::string smtpPassBox;     // EditEmailPass: "/HIDE/" while the stored password stands
    std::string smtpPassStored;  // SmtpPassStored  SMTP/PASSWORD (stored form)
    // SMTP/CAFILE: an extra trusted root for STARTTLS, beside the system's. No control edits it;
    // it is loaded with the rest and left in the file as it stands when saving.
    std::string smtpCaFile;

    // FTP tab
    std::string ftpServer;     // EditFTP          FTP/Server
    std::string ftpLogin;      // EditFTPLogin     FTP/Login
    std::string ftpRemoteDir;  // EditRemoutDir    FTP/RemoutDir
    bool ftpPassive = true;    // CheckBoxPassMode FTP/PassMode
    // CheckBoxTempUpload FTP/TempUpload: each file goes up as "<name>.part" and is renamed once
    // it is whole, so the server never shows a partial file under its real name.
    bool ftpTempUpload = false;
    std::string ftpPassBox;     // EditFTPPass
    std::string ftpPassStored;  // FtpPassStored    FTP/PASSWORD (stored form)
    // ComboBoxFtpProtocol sets both (FtpProtocol::choose): FTP/Protocol is "sftp" for SFTP and
    // empty otherwise, so files written before SFTP existed keep their bytes; FTP/TLS asks for
    // FTPS (AUTH TLS, and TLS data connections) while the protocol is not SFTP.
    std::string ftpProtocol;  // FTP/Protocol
    bool ftpTls = false;      // FTP/TLS
    // EditFtpHostKey FTP/HostKey: the SFTP server key's fingerprint, "SHA256:<base64>" as
    // ssh-keygen -lf prints it. A delivery to a server that shows another key, or with none
    // pinned, stops before the login.
    std::string ftpHostKey;
    // EditFtpKeyFile FTP/KeyFile: an OpenSSH private key for the SFTP login, tried before the
    // password; the FTP password is its passphrase where it has one.
    std::string ftpKeyFile;
    // FTP/CAFILE: an extra trusted root for FTPS, beside the system's; like SMTP/CAFILE, no
    // control edits it.
    std::string ftpCaFile;

    friend bool operator==(const LiveSettings&, const LiveSettings&) = default;
};

// The text a password box shows while the stored password stands.
inline constexpr char kPasswordPlaceholder[] = "/HIDE/";

}  // namespace ferrybox
