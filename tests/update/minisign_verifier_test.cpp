/*
 * Checks MinisignVerifier and the two parsers beneath it against signatures made by the minisign
 * tool. The fixture owns a key pair and a verifier for it; signedFile() writes a file, has it
 * signed and returns the signature text, which the tests pass on whole or altered. The parser
 * tests need no keys: they feed malformed text and look for the matching reason in the error.
 */
#include "update/minisign_verifier.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/release_signer.h"

namespace ferrybox {
namespace {

using test::readFile;
using test::ReleaseSigner;
using test::TempDir;
using test::writeFile;
using namespace std::string_literals;

class MinisignVerifierTest : public ::testing::Test {
protected:
    // The file signed by the real tool, the way a publisher signs a release.
    std::string signedFile(std::string_view content, bool legacy = false,
                           std::string_view comment = {}) {
        // The same file name serves each call, so the signature is returned as text and not as a
        // path that the next call would write over.
        auto file = dir / "release.bin";
        writeFile(file, content);
        signer.sign(file, legacy, comment);
        return readFile(dir / "release.bin.minisig");
    }

    // The order of these three matters: the signer creates its keys in dir, and the verifier takes
    // its key line from the signer.
    TempDir dir;
    ReleaseSigner signer{dir.path()};
    MinisignVerifier verifier{signer.publicKeyLine()};
};

TEST_F(MinisignVerifierTest, AcceptsBothSignatureFormsOfTheTool) {
    std::string content(100000, 'x');
    // The s suffix builds the string with its full length of 8 bytes; as a plain literal it would
    // end at the leading zero byte and add nothing.
    content += "\0binary\xff"s;
    EXPECT_TRUE(verifier.isAuthentic(content, signedFile(content)));
    EXPECT_TRUE(verifier.isAuthentic(content, signedFile(content, true)));
    EXPECT_TRUE(verifier.isAuthentic("", signedFile("")));
    EXPECT_TRUE(verifier.isAuthentic("x", signedFile("x", false, "ferrybox 1.0.0.9 тест")));
}

TEST_F(MinisignVerifierTest, RefusesWhatThePublisherDidNotSign) {
    auto signature = signedFile("release");
    // The second key pair needs a folder of its own, because ReleaseSigner gives its key files
    // fixed names.
    TempDir otherDir;
    ReleaseSigner other(otherDir.path());
    writeFile(otherDir / "release.bin", "release");
    other.sign(otherDir / "release.bin");
    auto otherSignature = readFile(otherDir / "release.bin.minisig");

    // Splits at each line feed; text after the last one would be dropped.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    };
    auto parts = lines(signature);
    ASSERT_EQ(parts.size(), 4u);
    auto join = [](const std::vector<std::string>& pieces) {
        std::string text;
        for (const auto& piece : pieces) text += piece + "\n";
        return text;
    };
    auto swappedComment = parts;
    // The global signature in the fourth line covers the trusted comment, so altering the comment
    // alone must be noticed.
    swappedComment[2] = "trusted comment: ferrybox 9.9.9.9";
    auto otherGlobal = parts;
    // Puts the fourth line of the other signature under the first three lines of ours.
    otherGlobal[3] = lines(otherSignature)[3];

    struct Case {
        const char* name;
        std::string content;
        std::string signature;
    };
    // Each row departs from a valid pair of content and signature in one respect, so a row that
    // passes points at the check that is missing.
    for (const auto& [name, content, signatureFile] : {
             Case{"changed content", "releasE", signature},
             Case{"longer content", "release ", signature},
             Case{"another key", "release", otherSignature},
             Case{"changed trusted comment", "release", join(swappedComment)},
             Case{"global signature of another file", "release", join(otherGlobal)},
             Case{"cut short", "release", signature.substr(0, signature.size() - 20)},
             Case{"empty signature", "release", ""},
             Case{"not a signature", "release", "release"},
         }) {
        EXPECT_FALSE(verifier.isAuthentic(content, signatureFile)) << name;
    }
    // The untouched signature passes, and so does one taken apart and joined again, which shows
    // that the refusals above come from the edits and not from lines() or join().
    EXPECT_TRUE(verifier.isAuthentic("release", signature));
    EXPECT_TRUE(verifier.isAuthentic("release", join(parts)));
}

TEST_F(MinisignVerifierTest, WithoutAValidKeyNothingIsAuthentic) {
    auto signature = signedFile("release");
    // An empty key, one too short, one a character too long, and one of the right 56 characters
    // that is not the publisher's.
    for (std::string key :
         {std::string(), std::string("RWQ"), signer.publicKeyLine() + "A", std::string(56, 'A')}) {
        EXPECT_FALSE(MinisignVerifier(key).isAuthentic("release", signature)) << key;
    }
    // Blanks and a line end around the key line do no harm, as when it is read from a file.
    EXPECT_TRUE(
        MinisignVerifier(" " + signer.publicKeyLine() + "\r\n").isAuthentic("release", signature));
}

TEST(MinisignParsers, RefuseMalformedInputWithAReason) {
    struct Case {
        const char* name;
        std::string text;
        // A piece of the reason that tells this refusal from the others.
        const char* reason;
    };
    // Each text must fail for its own reason: the piece of the message is compared because the
    // error kind is the same for all of them.
    for (const auto& [name, text, reason] : {
             Case{"three lines", "untrusted comment: x\nRWQ=\ntrusted comment: x\n",
                  "не четыре строки"},
             Case{"five lines", "untrusted comment: x\na\ntrusted comment: x\nb\nc\n",
                  "не четыре строки"},
             Case{"no untrusted comment", "comment: x\nRWQ=\ntrusted comment: x\nAAAA\n",
                  "не начинается"},
             Case{"no trusted comment", "untrusted comment: x\nRWQ=\ncomment: x\nAAAA\n",
                  "В третьей строке"},
             Case{"bad base64", "untrusted comment: x\n!!!!\ntrusted comment: x\nAAAA\n",
                  "Вторая строка"},
             Case{"too large", std::string(MinisignSignature::kMaxFileSize + 1, 'a'),
                  "слишком велик"},
         }) {
        auto parsed = MinisignSignature::parse(text);
        ASSERT_FALSE(parsed.has_value()) << name;
        EXPECT_EQ(parsed.error().kind, UpdateError::Kind::Signature) << name;
        EXPECT_NE(parsed.error().message.find(reason), std::string::npos)
            << name << ": " << parsed.error().message;
    }
    struct KeyCase {
        std::string key;
        const char* reason;
    };
    // An empty key and a blank one both count as no key built in; other text of the wrong length
    // is told the expected 56 characters.
    for (const auto& [key, reason] : {
             KeyCase{"", "не встроен"},
             KeyCase{"   ", "не встроен"},
             KeyCase{"RWQ", "56 знаков"},
             KeyCase{"untrusted comment: minisign public key\n", "56 знаков"},
         }) {
        auto parsed = MinisignPublicKey::parse(key);
        ASSERT_FALSE(parsed.has_value()) << key;
        EXPECT_EQ(parsed.error().kind, UpdateError::Kind::Signature) << key;
        EXPECT_NE(parsed.error().message.find(reason), std::string::npos)
            << key << ": " << parsed.error().message;
    }
}

}  // namespace
}  // namespace ferrybox
