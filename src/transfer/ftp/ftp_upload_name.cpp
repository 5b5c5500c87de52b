/*
 * Picks upload names: "a.csv" is stored as "a.csv.part" and renamed to "a.csv", or stored directly
 * when not temporary.
 */
#include "transfer/ftp/ftp_upload_name.h"

namespace ferrybox {

FtpUploadName FtpUploadName::of(std::string_view fileName, bool temporary) {
    if (!temporary) return FtpUploadName{std::string(fileName), std::nullopt};
    return FtpUploadName{std::string(fileName) + std::string(kTemporarySuffix),
                         std::string(fileName)};
}

}  // namespace ferrybox
