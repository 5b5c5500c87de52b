/*
 * Scans a text one UTF-8 sequence at a time, copying valid printable ones and writing "?" for the
 * rest. The path overload only converts to text first.
 */
#include "transfer/display_path.h"

#include "platform/code_page_1251.h"
#include "platform/path_text.h"

namespace ferrybox {
namespace {

// 0 means the byte cannot begin a sequence, as with 0x80 to 0xBF. Only the bit pattern is judged
// here; the caller validates the whole sequence.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

}  // namespace

std::string DisplayPath(const std::filesystem::path& path) {
    return DisplayPath(PathText::of(path));
}

std::string DisplayPath(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[pos]);
        std::size_t length = sequenceLength(lead);
        if (length == 1) {
            text += lead < 0x20 || lead == 0x7F ? '?' : static_cast<char>(lead);
        } else if (length > 1 && pos + length <= bytes.size() &&
                   CodePage1251::isValidUtf8(std::string_view(bytes).substr(pos, length))) {
            text.append(bytes, pos, length);
        } else {
            // Only one byte is skipped, so a good character after a broken one survives: E2 41
            // becomes "?A".
            text += '?';
            length = 1;
        }
        pos += length;
    }
    return text;
}

}  // namespace ferrybox
