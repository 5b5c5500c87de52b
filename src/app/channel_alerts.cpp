/*
 * Keeps a failure streak and a told flag for each delivery channel and for the pass itself, and
 * words them for the user. record moves the streaks on with a pass result and returns those whose
 * alert has just begun, which is the list noticeText expects; alertText instead goes through all
 * that are alerting at the moment. The threshold comes in with each call and is not stored, so a
 * changed setting counts from the next call. restore overwrites both channel streaks, so it
 * belongs before the first record.
 */
#include "app/channel_alerts.h"

#include <algorithm>

namespace ferrybox {
namespace {

const char* channelName(AlertChannel channel) {
    return channel == AlertChannel::Email ? "Email" : "FTP";
}

// UTF-8: every byte but the continuation bytes starts a character.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Stops at the byte where one character too many would start, so a multi-byte character is never
// split: two characters of "Нет" end at byte 4.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t taken = 0; end < text.size(); ++end) {
        bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (starts && taken++ == count) break;
    }
    return text.substr(0, end);
}

}  // namespace

ChannelAlerts::State& ChannelAlerts::state(AlertChannel channel) {
    if (channel == AlertChannel::Pass) return m_pass;
    return channel == AlertChannel::Email ? m_email : m_ftp;
}

const ChannelAlerts::State& ChannelAlerts::state(AlertChannel channel) const {
    if (channel == AlertChannel::Pass) return m_pass;
    return channel == AlertChannel::Email ? m_email : m_ftp;
}

void ChannelAlerts::restore(const ChannelStreak& email, const ChannelStreak& ftp, int alertAfter) {
    m_email.streak = email;
    m_ftp.streak = ftp;
    // With a limit of 3, a restored streak of 5 counts as told and stays quiet, while one of 2 is
    // announced at its next failure.
    for (AlertChannel channel : kChannels) state(channel).told = alerting(channel, alertAfter);
}

std::vector<AlertChannel> ChannelAlerts::record(const CycleResult& pass, int alertAfter) {
    std::vector<AlertChannel> begun;
    // A pass that could not start fails as surely as a channel that could not deliver; one that
    // ran ends that streak, whatever its channels did.
    if (pass.stopReason.empty()) {
        m_pass = State{};
    } else {
        ++m_pass.streak.failures;
        m_pass.streak.reason = pass.stopReason;
        // With a limit of 3 the third failure is announced, and the fourth finds told set. Testing
        // for "at least" also catches a streak that a lowered limit has already passed.
        if (alerting(AlertChannel::Pass, alertAfter) && !m_pass.told) {
            m_pass.told = true;
            begun.push_back(AlertChannel::Pass);
        }
    }
    for (AlertChannel channel : kChannels) {
        const ChannelPass& outcome = channel == AlertChannel::Email ? pass.email : pass.ftp;
        State& current = state(channel);
        switch (outcome.outcome) {
            // Here continue goes on to the next channel, past the announcement below the switch;
            // only a failure reaches that.
            case ChannelPass::Outcome::NotTried:
                // Nothing queued, or not selected: no news about the channel either way.
                continue;
            case ChannelPass::Outcome::Delivered:
                // A fresh State clears told along with the count, so the next streak is announced
                // again.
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
    // Without the first test a limit of 0 would make every channel alert, since 0 failures are
    // already "at least 0".
    return alertAfter > 0 && state(channel).streak.failures >= alertAfter;
}

std::string ChannelAlerts::lineFor(AlertChannel channel) const {
    const ChannelStreak& streak = state(channel).streak;
    std::string where =
        channel == AlertChannel::Pass ? "" : std::string(" на ") + channelName(channel);
    std::string line =
        "Неудачных отправок" + where + " подряд: " + std::to_string(streak.failures) + ".";
    if (!streak.reason.empty()) line += " " + streak.reason;
    return line;
}

std::string ChannelAlerts::noticeText(const std::vector<AlertChannel>& begun) const {
    std::string advice = "Файлы сохранены и уйдут при следующей удачной отправке.";
    std::vector<std::string> channels;
    for (AlertChannel channel : begun) {
        if (channel == AlertChannel::Pass) {
            advice += " Проверьте каталог с файлами переводов и права на папку программы.";
        } else {
            channels.push_back(channelName(channel));
        }
    }
    if (!channels.empty()) {
        std::string names = channels.front();
        for (std::size_t i = 1; i < channels.size(); ++i) names += " и " + channels[i];
        advice += " Проверьте настройки " + names + " и связь (кнопка «Проверить»).";
    }
    // A long server reply is cut rather than the advice, which the notice is for; each
    // streak keeps its share, so that every channel stays named.
    std::size_t room = kNoticeLength - std::min(kNoticeLength, characters(advice));
    // Shares are in characters, not bytes: if 120 are left beside the advice, two streaks get 60
    // each. An empty list must not reach the division.
    std::size_t share = begun.empty() ? 0 : room / begun.size();
    std::string lines;
    for (AlertChannel channel : begun) {
        std::string line = lineFor(channel);
        // The line break counts too, so a share of 60 fits a line of 59. A longer one keeps 58,
        // leaving places for the ellipsis and the break. The test for more than 2 keeps the
        // unsigned subtraction from wrapping.
        if (characters(line) + 1 > share && share > 2)
            line = firstCharacters(line, share - 2) + "…";
        lines += line + "\n";
    }
    return lines + advice;
}

std::string ChannelAlerts::alertText(int alertAfter) const {
    std::string text;
    for (AlertChannel channel : kAlerts) {
        if (!alerting(channel, alertAfter)) continue;
        if (!text.empty()) text += "\n";
        text += lineFor(channel);
    }
    return text;
}

}  // namespace ferrybox
