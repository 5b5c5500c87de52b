#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ferrybox {

// Where one file goes on the server. Sent under a temporary name and renamed once the server
// has it whole (226), a file never shows under its real name half written: head office may
// pick up files the moment they appear. A failed or cut upload leaves only the temporary name,
// which the next delivery of the file writes over.
struct FtpUploadName {
    static constexpr std::string_view kTemporarySuffix = ".part";

    // fileName: the queued file's own name; temporary: FTP/TempUpload.
    static FtpUploadName of(std::string_view fileName, bool temporary);

    std::string storeAs;                  // the STOR argument
    std::optional<std::string> renameTo;  // RNFR storeAs, RNTO this after the STOR; none: stays
};

}  // namespace ferrybox
