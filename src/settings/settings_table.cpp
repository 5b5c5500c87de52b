/*
 * Holds the constant table that ties the live settings to their keys in data.ini, their fallbacks,
 * their window controls and their places in two step orders. Saving follows the table's own order,
 * while loading and the change check follow lists of pointers into it, sorted by readStep and
 * compareStep. The three orders are independent, so moving a row changes where it is saved but not
 * when it is read or compared. A new row that is loaded and compared needs a step number of its
 * own in both orders; left at 0, it is silently passed over there.
 */
#include "settings/settings_table.h"

#include <algorithm>
#include <array>

#include "build_config.h"
#include "platform/default_export_folder.h"

namespace ferrybox {
namespace {

// Key names are unique only within a section: PASSWORD and CAFILE stand under both SMTP and FTP,
// so a row needs its section to find the right value. Renaming a section or key makes the values
// in existing files read as missing, and their fallbacks load instead.
constexpr char kGeneral[] = "GENERAL";
constexpr char kSmtp[] = "SMTP";
constexpr char kFtp[] = "FTP";

using enum SettingKind;
using enum SettingUse;
using LS = LiveSettings;

// clang-format off
const std::array kRows{
    // General tab
    SettingRow{.name = "startWithSystem", .kind = Flag, .member = &LS::startWithSystem,
               .use = WindowOnly, .control = "CheckBoxStart"},
    SettingRow{.name = "desktopShortcut", .kind = Flag, .member = &LS::desktopShortcut,
               .use = WindowOnly, .control = "CheckBoxIconDeskTop"},
    SettingRow{.name = "exportDir", .kind = Text, .member = &LS::exportDir,
               .section = kGeneral, .key = "Dir", .computedFallback = DefaultExportFolder::path,
               .control = "EditLocalDir", .readStep = 1, .compareStep = 1},
    SettingRow{.name = "checkIntervalText", .kind = NumberText, .member = &LS::checkIntervalText,
               .section = kGeneral, .key = "IntervalCheck", .fallback = "15",
               .control = "EditIntervalCheck", .readStep = 3, .compareStep = 11},
    SettingRow{.name = "reminderTime", .kind = Time, .member = &LS::reminderTime,
               .section = kGeneral, .key = "TimeMess", .fallback = "17:00:00",
               .control = "PickerTimeMess", .readStep = 4, .compareStep = 10},
    SettingRow{.name = "reminderIntervalText", .kind = NumberText,
               .member = &LS::reminderIntervalText, .section = kGeneral, .key = "IntervalMess",
               .fallback = "15", .control = "EditIntervalMess", .readStep = 5, .compareStep = 12},
    SettingRow{.name = "reminderMessage", .kind = Message, .member = &LS::reminderMessage,
               .section = kGeneral, .key = "Message",
               .fallback = "Пожалуйста, выгрузите учетный файл!", .control = "MemoMess",
               .readStep = 6, .compareStep = 13},
    SettingRow{.name = "deliveryType", .kind = DeliveryType, .member = &LS::deliveryType,
               .section = kGeneral, .key = "TipUpload", .fallback = "0",
               .control = "ComboBoxTipUpload", .readStep = 2, .compareStep = 9},
    SettingRow{.name = "settleSeconds", .kind = Integer, .member = &LS::settleSeconds,
               .use = LoadedOnly, .section = kGeneral, .key = "SettleSeconds", .fallback = "2",
               .readStep = 20},
    SettingRow{.name = "alertAfter", .kind = Integer, .member = &LS::alertAfter,
               .section = kGeneral, .key = "AlertAfter", .fallback = "3",
               .omittedAtDefault = true, .control = "EditAlertAfter", .readStep = 21,
               .compareStep = 19},
    // E-mail tab
    SettingRow{.name = "emailTo", .kind = Text, .member = &LS::emailTo, .section = kSmtp,
               .key = "TO", .control = "EditEmailTo", .readStep = 7, .compareStep = 2},
    SettingRow{.name = "emailFrom", .kind = Text, .member = &LS::emailFrom, .section = kSmtp,
               .key = "FROM", .control = "EditEmailFrom", .readStep = 8, .compareStep = 3},
    SettingRow{.name = "smtpServer", .kind = Text, .member = &LS::smtpServer, .section = kSmtp,
               .key = "SERVER", .fallback = build::kDefaultSmtpServer, .control = "EditSmtp",
               .readStep = 9, .compareStep = 4},
    SettingRow{.name = "smtpLogin", .kind = Text, .member = &LS::smtpLogin, .section = kSmtp,
               .key = "LOGIN", .control = "EditEmailLogin", .readStep = 10, .compareStep = 5},
    SettingRow{.name = "smtpAuth", .kind = Flag, .member = &LS::smtpAuth, .section = kSmtp,
               .key = "AU", .fallback = "1", .control = "CheckBoxSmtpAu", .readStep = 11,
               .compareStep = 7},
    SettingRow{.name = "smtpSsl", .kind = Flag, .member = &LS::smtpSsl, .section = kSmtp,
               .key = "SSL", .fallback = "0", .control = "CheckBoxSSL", .readStep = 12,
               .compareStep = 8},
    SettingRow{.name = "smtpPassword", .kind = Password,
               .member = PasswordMembers{&LS::smtpPassBox, &LS::smtpPassStored},
               .section = kSmtp, .key = "PASSWORD", .control = "EditEmailPass", .readStep = 13,
               .compareStep = 6},
    SettingRow{.name = "smtpCaFile", .kind = Text, .member = &LS::smtpCaFile, .use = LoadedOnly,
               .section = kSmtp, .key = "CAFILE", .readStep = 14},
    // FTP tab
    SettingRow{.name = "ftpServer", .kind = Text, .member = &LS::ftpServer, .section = kFtp,
               .key = "Server", .fallback = build::kDefaultFtpServer, .control = "EditFTP",
               .readStep = 15, .compareStep = 14},
    SettingRow{.name = "ftpLogin", .kind = Text, .member = &LS::ftpLogin, .section = kFtp,
               .key = "Login", .control = "EditFTPLogin", .readStep = 16, .compareStep = 15},
    SettingRow{.name = "ftpRemoteDir", .kind = Text, .member = &LS::ftpRemoteDir,
               .section = kFtp, .key = "RemoutDir", .control = "EditRemoutDir", .readStep = 17,
               .compareStep = 16},
    SettingRow{.name = "ftpPassive", .kind = Flag, .member = &LS::ftpPassive, .section = kFtp,
               .key = "PassMode", .fallback = "1", .control = "CheckBoxPassMode",
               .readStep = 19, .compareStep = 18},
    SettingRow{.name = "ftpPassword", .kind = Password,
               .member = PasswordMembers{&LS::ftpPassBox, &LS::ftpPassStored}, .section = kFtp,
               .key = "PASSWORD", .control = "EditFTPPass", .readStep = 18, .compareStep = 17},
    SettingRow{.name = "ftpTempUpload", .kind = Flag, .member = &LS::ftpTempUpload,
               .section = kFtp, .key = "TempUpload", .fallback = "0", .omittedAtDefault = true,
               .control = "CheckBoxTempUpload", .readStep = 22, .compareStep = 20},
    // ComboBoxFtpProtocol edits ftpTls and ftpProtocol together (FtpProtocol::choose); it is
    // named once, on the row its first step (FTP to FTPS) changes.
    SettingRow{.name = "ftpTls", .kind = Flag, .member = &LS::ftpTls, .section = kFtp,
               .key = "TLS", .fallback = "0", .omittedAtDefault = true,
               .control = "ComboBoxFtpProtocol", .readStep = 23, .compareStep = 21},
    SettingRow{.name = "ftpCaFile", .kind = Text, .member = &LS::ftpCaFile, .use = LoadedOnly,
               .section = kFtp, .key = "CAFILE", .readStep = 24},
    SettingRow{.name = "ftpProtocol", .kind = Text, .member = &LS::ftpProtocol, .section = kFtp,
               .key = "Protocol", .omittedAtDefault = true, .readStep = 25, .compareStep = 22},
    SettingRow{.name = "ftpHostKey", .kind = Text, .member = &LS::ftpHostKey, .section = kFtp,
               .key = "HostKey", .omittedAtDefault = true, .control = "EditFtpHostKey",
               .readStep = 26, .compareStep = 23},
    SettingRow{.name = "ftpKeyFile", .kind = Text, .member = &LS::ftpKeyFile, .section = kFtp,
               .key = "KeyFile", .omittedAtDefault = true, .control = "EditFtpKeyFile",
               .readStep = 27, .compareStep = 24},
};
// clang-format on

std::vector<const SettingRow*> sortedBy(int SettingRow::*step) {
    // The pointers lead into kRows itself, which is constant and lives as long as the program, so
    // they stay valid and no row is copied.
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : kRows) {
        // Step 0 keeps a row out of the list. startWithSystem has neither step and appears in no
        // list; settleSeconds has readStep 20 but no compareStep, so it is loaded, yet editing it
        // by hand never makes the window count as changed.
        if (row.*step > 0) rows.push_back(&row);
    }
    // Only the order of the numbers matters, so gaps do no harm. Equal numbers do: this sort is
    // not stable, and two rows sharing a step could come out either way round. In the table
    // checkIntervalText (readStep 3) stands before deliveryType (2), but the sorted list gives
    // exportDir, deliveryType, checkIntervalText.
    std::ranges::sort(rows, {}, [step](const SettingRow* row) { return row->*step; });
    return rows;
}

}  // namespace

// A view of the table, not a copy, holding rows of every use; a caller that wants only the saved
// ones must filter by use, as Save does.
std::span<const SettingRow> SettingsTable::rows() { return kRows; }

// The steps decide what survives a failed load. A bad IntervalCheck stops at step 3, with the
// export folder and delivery type already new; a bad IntervalMess stops at step 5, with the check
// interval and reminder time new as well, while the message and the mail and FTP settings keep
// their old values.
const std::vector<const SettingRow*>& SettingsTable::inReadOrder() {
    // Built on the first call and shared afterwards; the language guarantees that the
    // initialization runs once, even with concurrent first calls.
    static const std::vector<const SettingRow*> rows = sortedBy(&SettingRow::readStep);
    return rows;
}

// The change check stops at the first row that differs, so this order affects how soon an answer
// is found but not the answer itself. What does affect it is membership: a row without a
// compareStep can differ from the file unnoticed, as the two CAFILE rows can.
const std::vector<const SettingRow*>& SettingsTable::inCompareOrder() {
    static const std::vector<const SettingRow*> rows = sortedBy(&SettingRow::compareStep);
    return rows;
}

}  // namespace ferrybox
