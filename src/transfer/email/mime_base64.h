#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferrybox {

// Base64 as MIME bodies and encoded words carry it. Attachments are encoded block by block as
// they are read, so the line layout has to come out the same wherever a block ends.
class MimeBase64 {
public:
    // Input bytes per line: 57 bytes make the 76 characters a MIME body line may hold.
    static constexpr std::size_t kLineBytes = 57;

    // The Base64 of bytes in one piece, with padding and no line breaks.
    static std::string encode(std::string_view bytes);

    // Appends the Base64 of bytes to text in lines of 76 characters. Every line but the last is
    // ended by CR LF; the last gets one only when moreFollows, in which case bytes must be whole
    // lines (a multiple of kLineBytes) so that the next block goes on where this one stopped.
    static void appendLines(std::string_view bytes, bool moreFollows, std::string& text);

    // What appendLines() adds for a whole body of this many bytes.
    static std::uint64_t linesSize(std::uint64_t bytes);
};

}  // namespace ferrybox
