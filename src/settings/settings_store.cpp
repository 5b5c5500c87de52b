#include "settings/settings_store.h"

#include <array>

#include "build_config.h"
#include "platform/default_export_folder.h"
#include "settings/message_text.h"

namespace ferrybox {
namespace {

constexpr char kGeneral[] = "GENERAL";
constexpr char kSmtp[] = "SMTP";
constexpr char kFtp[] = "FTP";
// Marks a reminder message written with its line breaks escaped.
constexpr char kMessageEscaped[] = "MessageEscaped";
constexpr char kDefaultMessage[] = "Пожалуйста, выгрузите учетный файл!";
constexpr TimeOfDay kDefaultReminderTime{17, 0, 0};
constexpr CivilDate kDefaultSendDate{2000, 1, 1};

// Typed reads from one loaded document, each with its default.
class Reader {
public:
    explicit Reader(const IniDocument& document) : m_document(document) {}

    std::string text(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const {
        return m_document.value(section, key).value_or(std::string(fallback));
    }
    int integer(std::string_view section, std::string_view key, int fallback) const {
        auto value = m_document.value(section, key);
        return value ? IniFile::toInteger(*value).value_or(fallback) : fallback;
    }
    bool boolean(std::string_view section, std::string_view key, bool fallback) const {
        return integer(section, key, fallback ? 1 : 0) != 0;
    }
    TimeOfDay time(std::string_view section, std::string_view key, TimeOfDay fallback) const {
        auto value = m_document.value(section, key);
        return value ? parseTime(*value).value_or(fallback) : fallback;
    }
    CivilDate date(std::string_view section, std::string_view key, CivilDate fallback) const {
        auto value = m_document.value(section, key);
        return value ? parseDate(*value).value_or(fallback) : fallback;
    }
    // The list has three items; another number selects the first.
    int deliveryType() const {
        int type = integer(kGeneral, "TipUpload", 0);
        return type >= 0 && type <= 2 ? type : 0;
    }
    std::string message() const {
        std::string stored = text(kGeneral, "Message", kDefaultMessage);
        return boolean(kGeneral, kMessageEscaped, false) ? MessageText::unescape(stored) : stored;
    }

private:
    const IniDocument& m_document;
};

std::expected<int, SettingsError> strictInteger(const std::string& text) {
    auto number = IniFile::toInteger(text);
    if (!number) return std::unexpected(SettingsError{"'" + text + "' is not a valid integer value"});
    return *number;
}

std::string flag(bool value) { return value ? "1" : "0"; }

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, PasswordCodec codec)
    : m_file(std::move(file)), m_codec(std::move(codec)) {}

std::string SettingsStore::defaultExportDir() { return DefaultExportFolder::path(); }

std::expected<void, SettingsError> SettingsStore::LoadSettings(LiveSettings& settings) const {
    auto document = m_file.load();
    if (!document) return std::unexpected(document.error());
    Reader read(*document);

    settings.exportDir = read.text(kGeneral, "Dir", defaultExportDir());
    settings.deliveryType = read.deliveryType();
    settings.checkIntervalText = read.text(kGeneral, "IntervalCheck", "15");
    if (auto number = strictInteger(settings.checkIntervalText); !number) {
        return std::unexpected(number.error());
    }
    settings.reminderTime = read.time(kGeneral, "TimeMess", kDefaultReminderTime);
    settings.reminderIntervalText = read.text(kGeneral, "IntervalMess", "15");
    if (auto number = strictInteger(settings.reminderIntervalText); !number) {
        return std::unexpected(number.error());
    }
    settings.reminderMessage = read.message();

    settings.emailTo = read.text(kSmtp, "TO");
    settings.emailFrom = read.text(kSmtp, "FROM");
    settings.smtpServer = read.text(kSmtp, "SERVER", build::kDefaultSmtpServer);
    settings.smtpLogin = read.text(kSmtp, "LOGIN");
    settings.smtpAuth = read.boolean(kSmtp, "AU", true);
    settings.smtpSsl = read.boolean(kSmtp, "SSL", false);
    settings.smtpPassStored = read.text(kSmtp, "PASSWORD");
    settings.smtpPassBox = settings.smtpPassStored.empty() ? "" : kPasswordPlaceholder;
    settings.smtpCaFile = read.text(kSmtp, "CAFILE");

    settings.ftpServer = read.text(kFtp, "Server", build::kDefaultFtpServer);
    settings.ftpLogin = read.text(kFtp, "Login");
    settings.ftpRemoteDir = read.text(kFtp, "RemoutDir");
    settings.ftpPassStored = read.text(kFtp, "PASSWORD");
    settings.ftpPassive = read.boolean(kFtp, "PassMode", true);
    settings.ftpPassBox = settings.ftpPassStored.empty() ? "" : kPasswordPlaceholder;
    return {};
}

std::expected<void, SettingsError> SettingsStore::Save(LiveSettings& settings) const {
    std::string smtpStored = settings.smtpPassBox == kPasswordPlaceholder
                                 ? settings.smtpPassStored
                                 : m_codec.encode(settings.smtpPassBox);
    std::string ftpStored = settings.ftpPassBox == kPasswordPlaceholder
                                ? settings.ftpPassStored
                                : m_codec.encode(settings.ftpPassBox);
    bool escaped = MessageText::needsEscaping(settings.reminderMessage);
    const std::array values{
        IniValue{kGeneral, "Dir", settings.exportDir},
        IniValue{kGeneral, "IntervalCheck", settings.checkIntervalText},
        IniValue{kGeneral, "TimeMess", formatTime(settings.reminderTime)},
        IniValue{kGeneral, "IntervalMess", settings.reminderIntervalText},
        IniValue{kGeneral, "Message",
                 escaped ? MessageText::escape(settings.reminderMessage) : settings.reminderMessage},
        IniValue{kGeneral, kMessageEscaped, flag(escaped)},
        IniValue{kGeneral, "TipUpload", std::to_string(settings.deliveryType)},
        IniValue{kSmtp, "TO", settings.emailTo},
        IniValue{kSmtp, "FROM", settings.emailFrom},
        IniValue{kSmtp, "SERVER", settings.smtpServer},
        IniValue{kSmtp, "LOGIN", settings.smtpLogin},
        IniValue{kSmtp, "AU", flag(settings.smtpAuth)},
        IniValue{kSmtp, "SSL", flag(settings.smtpSsl)},
        IniValue{kSmtp, "PASSWORD", smtpStored},
        IniValue{kFtp, "Server", settings.ftpServer},
        IniValue{kFtp, "Login", settings.ftpLogin},
        IniValue{kFtp, "RemoutDir", settings.ftpRemoteDir},
        IniValue{kFtp, "PassMode", flag(settings.ftpPassive)},
        IniValue{kFtp, "PASSWORD", ftpStored},
    };
    auto written = m_file.write(values);
    if (!written) return written;
    // The stored forms change only once the file holds them.
    settings.smtpPassStored = smtpStored;
    settings.ftpPassStored = ftpStored;
    settings.smtpPassBox = kPasswordPlaceholder;
    settings.ftpPassBox = kPasswordPlaceholder;
    return {};
}

std::string SettingsStore::passwordToCompare(const std::string& box,
                                             const std::string& stored) const {
    return box == kPasswordPlaceholder ? stored : m_codec.encode(box);
}

bool SettingsStore::SettingsChanged(const LiveSettings& settings) const {
    auto document = m_file.load();
    // A file that cannot be read cannot confirm anything: treat the window as changed.
    if (!document) return true;
    Reader read(*document);
    std::string smtpStored = read.text(kSmtp, "PASSWORD");
    std::string ftpStored = read.text(kFtp, "PASSWORD");
    return settings.exportDir != read.text(kGeneral, "Dir", defaultExportDir()) ||
           settings.emailTo != read.text(kSmtp, "TO") ||
           settings.emailFrom != read.text(kSmtp, "FROM") ||
           settings.smtpServer != read.text(kSmtp, "SERVER", build::kDefaultSmtpServer) ||
           settings.smtpLogin != read.text(kSmtp, "LOGIN") ||
           passwordToCompare(settings.smtpPassBox, smtpStored) != smtpStored ||
           settings.smtpAuth != read.boolean(kSmtp, "AU", true) ||
           settings.smtpSsl != read.boolean(kSmtp, "SSL", false) ||
           settings.deliveryType != read.deliveryType() ||
           settings.reminderTime != read.time(kGeneral, "TimeMess", kDefaultReminderTime) ||
           settings.checkIntervalText != read.text(kGeneral, "IntervalCheck", "15") ||
           settings.reminderIntervalText != read.text(kGeneral, "IntervalMess", "15") ||
           settings.reminderMessage != read.message() ||
           settings.ftpServer != read.text(kFtp, "Server", build::kDefaultFtpServer) ||
           settings.ftpLogin != read.text(kFtp, "Login") ||
           settings.ftpRemoteDir != read.text(kFtp, "RemoutDir") ||
           passwordToCompare(settings.ftpPassBox, ftpStored) != ftpStored ||
           settings.ftpPassive != read.boolean(kFtp, "PassMode", true);
}

std::expected<void, SettingsError> SettingsStore::recordSendDate(const CivilDate& today) const {
    const std::array values{
        IniValue{"General", "Now", formatDate(today)},
        IniValue{"General", "IS", flag(true)},
    };
    return m_file.write(values);
}

SendRecord SettingsStore::readSendRecord() const {
    auto document = m_file.load();
    if (!document) return SendRecord{};
    Reader read(*document);
    return SendRecord{read.date(kGeneral, "Now", kDefaultSendDate),
                      read.boolean(kGeneral, "IS", true)};
}

}  // namespace ferrybox
