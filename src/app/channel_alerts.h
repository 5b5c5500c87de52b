#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/cycle_result.h"

namespace ferrybox {

enum class AlertChannel { Email, Ftp };

// One channel's failed passes since its last delivery.
struct ChannelStreak {
    int failures = 0;
    // The reason the latest failure gave.
    std::string reason;

    friend bool operator==(const ChannelStreak&, const ChannelStreak&) = default;
};

// Counts each channel's failed passes in a row, so that a queue that has stopped going out is
// noticed before the branch office wonders where its files are. A channel alerts once its
// streak reaches the setting (GENERAL/AlertAfter; 0: never) and until it delivers again; the
// user is told once per streak, not at every pass.
class ChannelAlerts {
public:
    static constexpr std::array kChannels{AlertChannel::Email, AlertChannel::Ftp};

    // Streaks kept from before a restart. Those already alerting were told about then.
    void restore(const ChannelStreak& email, const ChannelStreak& ftp, int alertAfter);
    // The channels whose alert begins with this pass: each is to be told about now.
    std::vector<AlertChannel> record(const CycleResult& pass, int alertAfter);

    const ChannelStreak& streak(AlertChannel channel) const;
    bool alerting(AlertChannel channel, int alertAfter) const;
    // The alerting channels, one line each ("" when none): what the tray hint puts first.
    std::string alertText(int alertAfter) const;
    // The line that names the channel, its streak and the last reason.
    std::string lineFor(AlertChannel channel) const;

private:
    struct State {
        ChannelStreak streak;
        bool told = false;
    };
    State& state(AlertChannel channel);
    const State& state(AlertChannel channel) const;

    State m_email;
    State m_ftp;
};

}  // namespace ferrybox
