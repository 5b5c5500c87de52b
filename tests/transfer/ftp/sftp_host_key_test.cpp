#include "transfer/ftp/sftp_host_key.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

// Real keys are compared with ssh-keygen -lf in sftp_test.cpp.
TEST(SftpHostKey, TheFingerprintIsWhatSshKeygenPrints) {
    // The empty blob: SHA-256 of nothing, base64 without its one '='.
    EXPECT_EQ(SftpHostKey::fingerprintOf(""), "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
}

struct MatchCase {
    friend void PrintTo(const MatchCase& testCase, std::ostream* out) {
        *out << ::testing::PrintToString(std::string(testCase.pinned));
    }
    const char* pinned;
    bool matches;
};

class SftpHostKeyMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SftpHostKeyMatch, TakesThePinAsAPersonWritesIt) {
    const std::string seen = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
    EXPECT_EQ(SftpHostKey::matches(GetParam().pinned, seen), GetParam().matches)
        << GetParam().pinned;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SftpHostKeyMatch,
    ::testing::Values(MatchCase{"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU", true},
                      MatchCase{"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=", true},
                      MatchCase{" SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU\r\n", true},
                      MatchCase{"SHA256:47deqpj8hbsa+/timw+5jceuqerkm5nmpjwzg3hsufu", false},
                      MatchCase{"SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuF", false},
                      MatchCase{"", false}, MatchCase{"SHA256:", false}, MatchCase{"=", false}));

// The window's form: what ssh-keygen -lf prints and nothing else, so that a stray character
// is pointed out where it was typed.
TEST(SftpHostKey, ThePrintedFormIsExactlyWhatSshKeygenPrints) {
    const std::string key = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
    for (const auto& text : {key, key + "="}) EXPECT_TRUE(SftpHostKey::isPrintedForm(text)) << text;
    for (const auto& text : {key.substr(7), key + " ", "MD5:" + key.substr(7), key.substr(0, 49),
                             key.substr(0, 49) + "V", key.substr(0, 49) + "-", std::string()})
        EXPECT_FALSE(SftpHostKey::isPrintedForm(text)) << text;
}

}  // namespace
}  // namespace ferrybox
