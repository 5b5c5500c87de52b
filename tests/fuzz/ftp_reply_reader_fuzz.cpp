// What an FTP server sends on the control connection: however the bytes are cut into pieces,
// the reader finds the same replies; no reply is longer than the cap; a reply past the cap fails
// for good; and the work stays linear, so an endless reply or an endless run of 1xx replies
// ends at the cap instead of hanging. The first two bytes choose the piece size and how often
// the rest is repeated (to reach the cap within libFuzzer's input sizes).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "transfer/ftp/ftp_reply_reader.h"

using ferrybox::FtpReply;
using ferrybox::FtpReplyReader;

namespace {

struct Outcome {
    std::vector<FtpReply> replies;
    bool tooLong = false;
};

// Takes every complete reply; true once the reader failed.
bool drain(FtpReplyReader& reader, Outcome& outcome) {
    while (true) {
        auto reply = reader.next();
        if (!reply) {
            FUZZ_CHECK(!reader.next().has_value());
            outcome.tooLong = true;
            return true;
        }
        if (!*reply) return false;
        FUZZ_CHECK((*reply)->code >= 0 && (*reply)->code <= 999);
        FUZZ_CHECK((*reply)->text.size() <= FtpReplyReader::kMaxReplyBytes);
        outcome.replies.push_back(std::move(**reply));
    }
}

Outcome read(std::string_view stream, std::size_t piece) {
    FtpReplyReader reader;
    Outcome outcome;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.add(stream.substr(at, piece));
        if (drain(reader, outcome)) break;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t piece = 1 + data[0] % 64;
    std::size_t repeats = 1 + data[1] % 32;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string stream;
    for (std::size_t round = 0; round < repeats; ++round) stream += rest;

    auto whole = read(stream, stream.size() + 1);
    auto pieces = read(stream, piece);
    FUZZ_CHECK(whole.tooLong == pieces.tooLong);
    FUZZ_CHECK(whole.replies == pieces.replies);
    return 0;
}
