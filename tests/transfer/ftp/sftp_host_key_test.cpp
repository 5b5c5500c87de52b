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

}  // namespace
}  // namespace ferrybox
