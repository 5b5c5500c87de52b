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
    // Reports this many files at the head of the list as a delivered part, one file at a time,
    // before it answers, as the e-mail channel does with each message the server takes.
    std::size_t deliveredOneByOne = 0;
    // What heldBack() answers: names found uncarriable only during the delivery.
    std::vector<FolderFiles::Name> holdsBack;

    std::vector<FolderFiles::Name> heldBack() const override { return holdsBack; }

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

    std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                               ProgressSink*) override {
        auto& paths = calls.emplace_back();
        for (const auto& name : files.names) paths.push_back(files.pathOf(name));
        for (const auto& file : paths) log.add("Файл на отправку " + DisplayPath(file));
        for (std::size_t i = 0; i < deliveredOneByOne && i < files.size(); ++i)
            reportPartDelivered(FolderFiles{files.folder, {files.names[i]}});
        if (duringDelivery) duringDelivery();
        if (answer && !*answer) log.add(failureText);
        return answer;
    }
};

}  // namespace ferrybox::test
