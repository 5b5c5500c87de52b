/*
 * Checks FtpReply::takeFrom, which cuts the first complete reply off the front of a buffer and
 * leaves the rest in it. While the reply is incomplete it returns nullopt and the buffer stays as
 * it was, so more bytes can be appended.
 */
#include "transfer/ftp/ftp_reply.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

struct ReplyCase {
    friend void PrintTo(const ReplyCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(testCase.received);
    }
    std::string received;
    std::optional<FtpReply> reply;
    // What must remain in the buffer, such as the whole second reply when two arrived together.
    std::string left;
};

class FtpReplyTake : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FtpReplyTake, TakesTheFirstCompleteReply) {
    // A copy, because takeFrom changes its argument and the parameter is const.
    std::string received = GetParam().received;
    EXPECT_EQ(FtpReply::takeFrom(received), GetParam().reply);
    EXPECT_EQ(received, GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpReplyTake,
    ::testing::Values(
        ReplyCase{"", std::nullopt, ""},
        ReplyCase{"250 OK", std::nullopt, "250 OK"},
        ReplyCase{"550 No such file.\r\n", FtpReply{550, "550 No such file."}, ""},
        ReplyCase{"150 Go.\r\n226 Done.\r\n", FtpReply{150, "150 Go."}, "226 Done.\r\n"},
        ReplyCase{"230-Welcome\r\n", std::nullopt, "230-Welcome\r\n"},
        // Inner lines of a multi-line reply may start with digits of their own.
        ReplyCase{"230-Welcome\r\n 2 rules\r\n231 not the end\r\n230 Ready.\r\nX",
                  FtpReply{230, "230-Welcome  2 rules 231 not the end 230 Ready."}, "X"},
        ReplyCase{"200\n", FtpReply{200, "200"}, ""},
        ReplyCase{"garbage\r\n", FtpReply{0, "garbage"}, ""}));

}  // namespace
}  // namespace ferrybox
