// Bounded mutation fuzzing of the key and signature parsers, built with the address and
// undefined-behaviour sanitizers: no input may crash them, and no changed signature file may
// pass the check unless it still says exactly what the publisher signed.
#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"
#include "update/minisign_verifier.h"
#include "update/release_signer.h"

namespace ferrybox {
namespace {

// Rounds for each loop; the signature test runs its loop twice, once for each signature form.
constexpr int kRounds = 100000;

// Applies one to four random edits to a copy of the text. The engine comes in by reference, so
// successive calls go on in one sequence, and the fixed seeds in the tests let a failing round be
// repeated with the same library.
std::string mutated(std::string text, std::mt19937& random) {
    auto pick = [&](std::size_t limit) {
        // Both ends are included: an index needs size() - 1 as its limit, a length or a cut point
        // may take size().
        return std::uniform_int_distribution<std::size_t>(0, limit)(random);
    };
    int edits = 1 + static_cast<int>(pick(3));
    for (int edit = 0; edit < edits; ++edit) {
        // An earlier edit may have emptied the text, and size() - 1 would then wrap round to a
        // huge number.
        auto at = text.empty() ? 0 : pick(text.size() - 1);
        switch (pick(5)) {
            case 0:
                if (!text.empty()) text[at] = static_cast<char>(pick(255));
                break;
            case 1:
                // Flips a single one of the eight bits.
                if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << pick(7)));
                break;
            case 2:
                text.insert(text.begin() + static_cast<long>(std::min(at, text.size())),
                            static_cast<char>(pick(255)));
                break;
            case 3:
                // erase() stops at the end of the text, so a count of up to 8 may reach past it.
                if (!text.empty()) text.erase(at, 1 + pick(8));
                break;
            case 4:
                // Never grows the text: the new length lies between nothing and the present size.
                text.resize(pick(text.size()));
                break;
            default:
                // Doubles a tail of the text, so whole lines can appear twice; a start equal to
                // size() adds nothing.
                text += text.substr(pick(text.size()));
                break;
        }
    }
    return text;
}

// Compares the decoded fields and not the text, since an edit can change the file without changing
// what was signed. The untrusted comment, which minisign signatures do not cover, is left out.
bool sameMeaning(const MinisignSignature& a, const MinisignSignature& b) {
    return a.algorithm == b.algorithm && a.keyId == b.keyId && a.signature == b.signature &&
           a.trustedComment == b.trustedComment && a.globalSignature == b.globalSignature;
}

TEST(MinisignParserFuzz, MutatedSignaturesNeverPass) {
    test::TempDir dir;
    test::ReleaseSigner signer(dir.path());
    test::writeFile(dir / "release.bin", "release");
    for (bool legacy : {false, true}) {
        signer.sign(dir / "release.bin", legacy);
        auto original = test::readFile(dir / "release.bin.minisig");
        auto key = MinisignPublicKey::parse(signer.publicKeyLine()).value();
        auto meaning = MinisignSignature::parse(original).value();
        ASSERT_TRUE(MinisignVerifier::verify("release", original, key).has_value());

        // Each form has its own seed, so the two runs see different edits.
        std::mt19937 random(legacy ? 2 : 1);
        for (int round = 0; round < kRounds; ++round) {
            auto text = mutated(original, random);
            auto parsed = MinisignSignature::parse(text);
            bool passed = MinisignVerifier::verify("release", text, key).has_value();
            // Passing is allowed only for a text that still parses to the fields of the original;
            // most rounds need no further look.
            if (passed) {
                ASSERT_TRUE(parsed.has_value());
                ASSERT_TRUE(sameMeaning(*parsed, meaning)) << text;
            }
        }
    }
}

TEST(MinisignParserFuzz, MutatedKeysNeverTakeThePublishersPlace) {
    test::TempDir dir;
    test::ReleaseSigner signer(dir.path());
    test::writeFile(dir / "release.bin", "release");
    signer.sign(dir / "release.bin");
    auto signature = test::readFile(dir / "release.bin.minisig");
    auto original = MinisignPublicKey::parse(signer.publicKeyLine()).value();
    std::mt19937 random(3);
    for (int round = 0; round < kRounds; ++round) {
        auto text = mutated(signer.publicKeyLine(), random);
        auto parsed = MinisignPublicKey::parse(text);
        // An edit may leave the key as it was, so only a text that parses to another key or key id
        // has to fail against the publisher's signature.
        if (parsed && (parsed->key != original.key || parsed->keyId != original.keyId)) {
            ASSERT_FALSE(MinisignVerifier(text).isAuthentic("release", signature)) << text;
        }
    }
}

TEST(MinisignParserFuzz, RandomBytesAreRefused) {
    std::mt19937 random(4);
    std::uniform_int_distribution<int> byte(0, 255);
    // Length 0 is included, so the empty text is tried as well.
    std::uniform_int_distribution<std::size_t> length(0, 400);
    for (int round = 0; round < kRounds; ++round) {
        std::string text(length(random), '\0');
        for (auto& c : text) c = static_cast<char>(byte(random));
        EXPECT_FALSE(MinisignSignature::parse(text).has_value());
        EXPECT_FALSE(MinisignPublicKey::parse(text).has_value());
    }
}

}  // namespace
}  // namespace ferrybox
