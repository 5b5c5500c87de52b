#pragma once

#include <expected>
#include <filesystem>

#include "app/channel_alerts.h"
#include "settings/ini_file.h"
#include "settings/settings_error.h"

namespace ferrybox {

// The channels' streaks in data.ini (section ALERTS), so that an alert outlives a restart. The
// window neither shows nor compares them; a file that never had a failure never gets the keys.
class ChannelAlertFile {
public:
    explicit ChannelAlertFile(std::filesystem::path file);

    ChannelStreak read(AlertChannel channel) const;
    // Writes only the streaks that differ from before, and nothing at all when none does.
    std::expected<void, SettingsError> write(const ChannelAlerts& before,
                                             const ChannelAlerts& after) const;

private:
    IniFile m_file;
};

}  // namespace ferrybox
