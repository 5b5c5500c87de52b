/*
 * Feeds the server's reply lines of a login to FtpLoginDialogue in the order they arrive and
 * checks the turn that note() returns for each. The dialogue keeps state between lines, so the
 * same text can give different turns: 530 counts as a refusal once a 234 has granted TLS, and the
 * reply after a refusal is the answer to the QUIT.
 */
#include "transfer/ftp/ftp_login_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferrybox {
namespace {

using Turn = FtpLoginDialogue::Turn;

// A reply line and the turn expected at the moment it is noted, after the lines before it in the
// same case.
struct Line {
    std::string text;
    Turn turn;
};

// QuitAnswered goes to the next reply whatever its code, 500 as well as 221, and is given once:
// the second 221 of the first case is None again.
TEST(FtpLoginDialogue, NamesTheRefusalLibcurlAnswersWithQuitAndThatQuitsAnswer) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
    };
    // After the 230 of a successful login a 550 belongs to the transfer and stays None. A 500 or
    // 504 before the 234 is None too, because no user name has been answered yet.
    const Case cases[] = {
        {"a wrong password",
         {{"220 (vsFTPd 3.0.3)", Turn::None},
          {"234 Proceed with negotiation.", Turn::None},
          {"331 Please specify the password.", Turn::None},
          {"530 Login incorrect.", Turn::Refused},
          {"221 Goodbye.", Turn::QuitAnswered},
          {"221 Goodbye.", Turn::None}}},
        {"a user name refused at once",
         {{"220 ready", Turn::None},
          {"234 AUTH TLS OK.", Turn::None},
          {"530 This FTP server is anonymous only.", Turn::Refused},
          {"500 Unknown command.", Turn::QuitAnswered}}},
        {"a login, and the later replies of the transfer",
         {{"220 ready", Turn::None},
          {"234 AUTH TLS OK.", Turn::None},
          {"331 Password required", Turn::None},
          {"230 Login successful.", Turn::None},
          {"200 PBSZ=0", Turn::None},
          {"550 Permission denied.", Turn::None}}},
        // libcurl tries AUTH SSL after a refused AUTH TLS, and gives up without a login.
        {"refusals before TLS",
         {{"220 ready", Turn::None},
          {"500 AUTH not understood", Turn::None},
          {"500 AUTH not understood", Turn::None}}},
        {"AUTH SSL granted after AUTH TLS was not",
         {{"220 ready", Turn::None},
          {"504 Unknown AUTH type.", Turn::None},
          {"234 AUTH SSL OK.", Turn::None},
          {"331 Password required", Turn::None},
          {"530 Login incorrect.", Turn::Refused}}},
        // The continuation lines of a reply are not the reply.
        {"a refusal over several lines",
         {{"234 AUTH TLS OK.", Turn::None},
          {"331-Password required", Turn::None},
          {"331 for branch", Turn::None},
          {"530-Login incorrect,", Turn::None},
          {"530 and logged.", Turn::Refused}}},
        // A second 331 is no login either: libcurl answers it as a refusal.
        {"a password asked for twice",
         {{"234 AUTH TLS OK.", Turn::None},
          {"331 Password required", Turn::None},
          {"331 Password required", Turn::Refused}}},
        // libcurl ends the connection at a 421 and at a request for an account without a QUIT.
        {"a server that closes",
         {{"234 AUTH TLS OK.", Turn::None},
          {"331 Password required", Turn::None},
          {"421 Too many users", Turn::None},
          {"221 Goodbye.", Turn::None}}},
        {"an account asked for",
         {{"234 AUTH TLS OK.", Turn::None},
          {"332 Need account for login.", Turn::None},
          {"221 Goodbye.", Turn::None}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialogue for each case, since a refusal noted in one would change the turns of the
        // next.
        FtpLoginDialogue dialogue;
        for (const auto& line : c.lines)
            EXPECT_EQ(dialogue.note(line.text), line.turn) << line.text;
    }
}

}  // namespace
}  // namespace ferrybox
