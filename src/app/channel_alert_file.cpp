/*
 * Keeps each delivery channel's streak as two keys, a count and a reason, in one section of the
 * ini file. Reading lets the count decide whether there is a streak; writing compares two
 * snapshots and hands over the changed pairs in one call.
 */
#include "app/channel_alert_file.h"

#include <vector>

namespace ferrybox {
namespace {

constexpr char kSection[] = "ALERTS";

struct Keys {
    const char* failures;
    const char* reason;
};

// Whatever is not Email gets the FTP keys, so Pass must not be given here.
Keys keysOf(AlertChannel channel) {
    if (channel == AlertChannel::Email) return {"EmailFailures", "EmailReason"};
    return {"FTPFailures", "FTPReason"};
}

}  // namespace

ChannelAlertFile::ChannelAlertFile(std::filesystem::path file) : m_file(std::move(file)) {}

ChannelStreak ChannelAlertFile::read(AlertChannel channel) const {
    Keys keys = keysOf(channel);
    int failures = m_file.readInteger(kSection, keys.failures, 0);
    // A hand-edited negative count is no streak.
    if (failures <= 0) return {};
    return ChannelStreak{failures, m_file.readString(kSection, keys.reason, "")};
}

std::expected<void, SettingsError> ChannelAlertFile::write(const ChannelAlerts& before,
                                                           const ChannelAlerts& after) const {
    std::vector<IniValue> values;
    for (AlertChannel channel : ChannelAlerts::kChannels) {
        const ChannelStreak& streak = after.streak(channel);
        if (streak == before.streak(channel)) continue;
        Keys keys = keysOf(channel);
        // An ended streak clears the keys the file has and adds none.
        bool ended = streak.failures == 0;
        // Count and reason go together even if only the count moved, say from 2 to 3, so the
        // stored reason belongs to the stored count.
        values.push_back(IniValue{kSection, keys.failures, std::to_string(streak.failures), ended});
        values.push_back(IniValue{kSection, keys.reason, streak.reason, ended});
    }
    if (values.empty()) return {};
    return m_file.write(values);
}

}  // namespace ferrybox
