#include "transfer/ftp/ftp_features.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace ferrybox {
namespace {

bool sameWord(const std::string& word, std::string_view feature) {
    return std::ranges::equal(word, feature, [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

FtpFeatures FtpFeatures::fromReply(const FtpReply& reply) {
    FtpFeatures features;
    if (reply.code != 211) return features;
    // The reply's lines arrive joined by blanks; each feature line starts with its name, and
    // the first and last lines ("211-Features:", "211 End") hold no word that is a feature.
    std::istringstream words(reply.text);
    for (std::string word; words >> word;) {
        features.utf8 = features.utf8 || sameWord(word, "UTF8");
        features.size = features.size || sameWord(word, "SIZE");
    }
    return features;
}

}  // namespace ferrybox
