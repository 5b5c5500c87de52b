#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transfer/delivery_channel.h"
#include "transfer/display_path.h"

namespace ferrybox::test {

// A delivery channel that delivers nothing: it writes the log lines a real channel writes and
// answers what the test told it.
class TestChannel final : public DeliveryChannel {
public:
    std::expected<bool, TransferError> answer = true;
    std::string failureText = "Соединение отклонено";
    std::vector<std::vector<std::filesystem::path>> calls;
    std::function<void()> duringDelivery;
    // What checkSettings() answers; empty: the settings are usable.
    std::optional<TransferError> settingsFault;
    // Names of files this channel cannot carry, as the FTP channel cannot carry a line break.
    bool refusesLineBreaks = false;

    std::expected<void, TransferError> checkSettings() const override {
        if (settingsFault) return std::unexpected(*settingsFault);
        return {};
    }

    std::optional<std::string> refusesName(const std::filesystem::path& file) const override {
        if (!refusesLineBreaks || file.filename().string().find('\n') == std::string::npos) {
            return std::nullopt;
        }
        return "refused " + DisplayPath(file);
    }

    std::expected<bool, TransferError> deliver(std::vector<std::string>& logLines,
                                               const std::vector<std::filesystem::path>& files,
                                               ProgressSink*) override {
        calls.push_back(files);
        for (const auto& file : files) logLines.push_back("Файл на отправку " + DisplayPath(file));
        if (duringDelivery) duringDelivery();
        if (answer && !*answer) logLines.push_back(failureText);
        return answer;
    }
};

}  // namespace ferrybox::test
