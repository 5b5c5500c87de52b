#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/cycle_result.h"

namespace ferrybox {

// The two delivery channels, and the pass itself when it could not start its work (the export
// folder missing, data.ini unwritable): then no file goes anywhere either.
enum class AlertChannel { Email, Ftp, Pass };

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
    // The delivery channels, whose streaks data.ini keeps.
    static constexpr std::array kChannels{AlertChannel::Email, AlertChannel::Ftp};
    // Every streak, in the order the hint names them: a stopped pass first, since it stops both.
    static constexpr std::array kAlerts{AlertChannel::Pass, AlertChannel::Email, AlertChannel::Ftp};
    // What a notification shows at most (the tray balloon's limit).
    static constexpr std::size_t kNoticeLength = 255;

    // Streaks kept from before a restart. Those already alerting were told about then. A
    // stopped pass's streak is not kept: it starts afresh.
    void restore(const ChannelStreak& email, const ChannelStreak& ftp, int alertAfter);
    // The channels whose alert begins with this pass: each is to be told about now.
    std::vector<AlertChannel> record(const CycleResult& pass, int alertAfter);

    const ChannelStreak& streak(AlertChannel channel) const;
    bool alerting(AlertChannel channel, int alertAfter) const;
    // The alerting channels, one line each ("" when none): what the tray hint puts first.
    std::string alertText(int alertAfter) const;
    // The line that names the channel, its streak and the last reason.
    std::string lineFor(AlertChannel channel) const;
    // The notification about the streaks that begin: their lines, that the files are kept and
    // will go again, and what to check.
    std::string noticeText(const std::vector<AlertChannel>& begun) const;

private:
    struct State {
        ChannelStreak streak;
        bool told = false;
    };
    State& state(AlertChannel channel);
    const State& state(AlertChannel channel) const;

    State m_email;
    State m_ftp;
    State m_pass;
};

}  // namespace ferrybox
