#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_error.h"
#include "settings/live_settings.h"
#include "transfer/working_dirs.h"

namespace ferrybox {

// The network work the tray program hands to a job process of its own executable, so that the
// network libraries are loaded, and their memory held, only while such work runs.
enum class JobKind { SendCycle, UpdateCheck, EmailTest, FtpTest };

// Everything a job process needs, sent to it on its standard input: it reads no settings file
// of its own, since a cycle works with the settings as the window holds them, saved or not.
struct JobRequest {
    JobKind kind = JobKind::SendCycle;
    std::filesystem::path programDir;
    std::optional<WorkingDirs> dirs;
    LiveSettings settings;
    // The tray program's process: an update hands over to a script that waits for its end.
    int residentPid = 0;

    std::string encode() const;
    static std::expected<JobRequest, AppError> decode(std::string_view text);

    friend bool operator==(const JobRequest&, const JobRequest&) = default;
};

}  // namespace ferrybox
