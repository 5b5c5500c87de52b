#include "transfer/ftp/ftp_features.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(FtpFeatures, AreTheFeatureLinesOfA211ReplyAndNothingElse) {
    struct Case {
        FtpReply reply;
        bool utf8;
        bool size;
    };
    const Case cases[] = {
        // vsftpd with utf8_filesystem, its lines joined as the reply reader joins them.
        {{211, "211-Features:  EPRT  EPSV  MDTM  PASV  REST STREAM  SIZE  TVFS  UTF8 211 End"},
         true,
         true},
        // Feature names are case-insensitive; a fact list is no SIZE command.
        {{211, "211-Extensions supported:  utf8  MLST size*;type*;modify*; 211 END"}, true, false},
        {{211, "211-Features:  SIZE 211 End"}, false, true},
        // A server older than FEAT lists nothing, whatever words its refusal holds.
        {{500, "500 'FEAT': command not understood (SIZE UTF8)"}, false, false},
        {{502, "502 Command not implemented."}, false, false},
    };
    for (const auto& c : cases) {
        auto features = FtpFeatures::fromReply(c.reply);
        EXPECT_EQ(features.utf8, c.utf8) << c.reply.text;
        EXPECT_EQ(features.size, c.size) << c.reply.text;
    }
}

}  // namespace
}  // namespace ferrybox
