/*
 * Builds the encoded name byte by byte, keeping ASCII letters, digits and four marks, and writing
 * the rest as percent escapes.
 */
#include "transfer/ftp/url_path_segment.h"

namespace ferrybox {

std::string urlPathSegment(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so a UTF-8 byte such as 0xD0 stays positive and indexes kHex with 13 and 0, giving
    // "%D0".
    for (unsigned char c : name) {
        bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0f];
        }
    }
    return encoded;
}

}  // namespace ferrybox
