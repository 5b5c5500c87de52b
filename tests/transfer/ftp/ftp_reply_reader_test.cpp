/*
 * Checks that FtpReplyReader cuts a byte stream into replies independently of how the bytes are
 * split, and that it limits the size of a single reply. Bytes go in through add(), and next() is
 * called until it has no complete reply left. Its result has two layers: the outer one is empty
 * after a failure, the inner one while a reply is still incomplete.
 */
#include "transfer/ftp/ftp_reply_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferrybox {
namespace {

struct ReplyCase {
    friend void PrintTo(const ReplyCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(testCase.received);
    }
    std::string received;
    std::vector<FtpReply> replies;  // every complete reply, in order
};

// Fed whole and fed one byte at a time, the reader cuts the same replies.
std::vector<FtpReply> repliesOf(const std::string& received, std::size_t piece) {
    FtpReplyReader reader;
    std::vector<FtpReply> replies;
    // A piece longer than the input feeds it whole in one round, because substr stops at the end.
    for (std::size_t at = 0; at < received.size(); at += piece) {
        reader.add(std::string_view(received).substr(at, piece));
        while (auto reply = reader.next()) {
            // Nothing complete yet: leave the inner loop and add the next piece. A failure ends
            // the loop through its condition instead.
            if (!*reply) break;
            replies.push_back(**reply);
        }
    }
    return replies;
}

class FtpReplyReaderCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FtpReplyReaderCases, CutsTheSameRepliesHoweverTheBytesArrive) {
    const auto& [received, replies] = GetParam();
    EXPECT_EQ(repliesOf(received, received.size() + 1), replies);
    EXPECT_EQ(repliesOf(received, 1), replies);
}

// Bytes without a line end give no reply, a bare LF ends a line like CRLF, and a line without a
// code is reported with code 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpReplyReaderCases,
    ::testing::Values(ReplyCase{"", {}}, ReplyCase{"250 OK", {}},
                      ReplyCase{"550 No such file.\r\n", {{550, "550 No such file."}}},
                      ReplyCase{"150 Go.\r\n226 Done.\r\n", {{150, "150 Go."}, {226, "226 Done."}}},
                      ReplyCase{"230-Welcome\r\n", {}},
                      // Inner lines of a multi-line reply may start with digits of their own.
                      ReplyCase{"230-Welcome\r\n 2 rules\r\n231 not the end\r\n230 Ready.\r\nX",
                                {{230, "230-Welcome  2 rules 231 not the end 230 Ready."}}},
                      ReplyCase{"200\n", {{200, "200"}}},
                      ReplyCase{"garbage\r\n", {{0, "garbage"}}}));

TEST(FtpReplyReader, AReplyPastTheCapFailsAndStaysFailed) {
    const std::size_t cap = FtpReplyReader::kMaxReplyBytes;
    struct Case {
        const char* name;
        std::string received;
    };
    // Both inputs pass the cap by a little: 14 + cap + 2 bytes in the first, 4 + cap in the
    // second.
    const Case cases[] = {
        {"endless multi-line reply", "211-Features\r\n" + std::string(cap, ' ') + "\r\n"},
        {"one line without an end", "200 " + std::string(cap, 'x')},
    };
    for (const auto& [name, received] : cases) {
        SCOPED_TRACE(name);
        FtpReplyReader reader;
        reader.add(received);
        EXPECT_FALSE(reader.next().has_value());
        // This line would complete the multi-line reply, yet the reader must not recover.
        reader.add("211 End\r\n");
        EXPECT_FALSE(reader.next().has_value());
    }
}

TEST(FtpReplyReader, TheCapHoldsForEachReplyNotForTheConnection) {
    FtpReplyReader reader;
    // A reply here is ten lines of 1006 bytes and a last one of 9, so 10,069 bytes. Over 200
    // rounds about 2 MB pass through, which a count not reset between replies would add up.
    const std::string line = "150-" + std::string(1000, 'x') + "\r\n";
    for (int round = 0; round < 200; ++round) {
        for (int part = 0; part < 10; ++part) reader.add(line);
        reader.add("150 Go.\r\n");
        auto reply = reader.next();
        ASSERT_TRUE(reply.has_value()) << round;
        ASSERT_TRUE(reply->has_value()) << round;
        EXPECT_EQ((*reply)->code, 150);
    }
}

}  // namespace
}  // namespace ferrybox
