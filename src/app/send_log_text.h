#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app_error.h"
#include "platform/date_time.h"

namespace ferrybox {

// A day's send log as the user reads it: decoded from Windows-1251, lines ended by "\n".
class SendLogText {
public:
    static std::filesystem::path pathFor(const std::filesystem::path& logsDir,
                                         const CivilDate& day);
    // Nothing when that day has no log; an error when it cannot be read.
    static std::expected<std::optional<std::string>, AppError> read(
        const std::filesystem::path& logsDir, const CivilDate& day);
};

}  // namespace ferrybox
