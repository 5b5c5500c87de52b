#include "app/channel_alerts.h"

namespace ferrybox {
namespace {

const char* channelName(AlertChannel channel) {
    return channel == AlertChannel::Email ? "Email" : "FTP";
}

}  // namespace

ChannelAlerts::State& ChannelAlerts::state(AlertChannel channel) {
    return channel == AlertChannel::Email ? m_email : m_ftp;
}

const ChannelAlerts::State& ChannelAlerts::state(AlertChannel channel) const {
    return channel == AlertChannel::Email ? m_email : m_ftp;
}

void ChannelAlerts::restore(const ChannelStreak& email, const ChannelStreak& ftp, int alertAfter) {
    m_email.streak = email;
    m_ftp.streak = ftp;
    for (AlertChannel channel : kChannels) state(channel).told = alerting(channel, alertAfter);
}

std::vector<AlertChannel> ChannelAlerts::record(const CycleResult& pass, int alertAfter) {
    std::vector<AlertChannel> begun;
    for (AlertChannel channel : kChannels) {
        const ChannelPass& outcome = channel == AlertChannel::Email ? pass.email : pass.ftp;
        State& current = state(channel);
        switch (outcome.outcome) {
            case ChannelPass::Outcome::NotTried:
                // Nothing queued, or not selected: no news about the channel either way.
                continue;
            case ChannelPass::Outcome::Delivered:
                current = State{};
                continue;
            case ChannelPass::Outcome::Failed:
                ++current.streak.failures;
                current.streak.reason = outcome.reason;
                break;
        }
        if (alerting(channel, alertAfter) && !current.told) {
            current.told = true;
            begun.push_back(channel);
        }
    }
    return begun;
}

const ChannelStreak& ChannelAlerts::streak(AlertChannel channel) const {
    return state(channel).streak;
}

bool ChannelAlerts::alerting(AlertChannel channel, int alertAfter) const {
    return alertAfter > 0 && state(channel).streak.failures >= alertAfter;
}

std::string ChannelAlerts::lineFor(AlertChannel channel) const {
    const ChannelStreak& streak = state(channel).streak;
    std::string line = std::string("Неудачных отправок на ") + channelName(channel) +
                       " подряд: " + std::to_string(streak.failures) + ".";
    if (!streak.reason.empty()) line += " " + streak.reason;
    return line;
}

std::string ChannelAlerts::alertText(int alertAfter) const {
    std::string text;
    for (AlertChannel channel : kChannels) {
        if (!alerting(channel, alertAfter)) continue;
        if (!text.empty()) text += "\n";
        text += lineFor(channel);
    }
    return text;
}

}  // namespace ferrybox
