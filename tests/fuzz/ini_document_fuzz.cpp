// data.ini as anyone may have edited it, and values that come from the settings window: reading
// never fails, and writing one key never adds a line, never touches another key and reads back
// as the one line that was written, also after the Windows-1251 form the file has on disk.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/code_page_1251.h"
#include "settings/ini_document.h"

namespace {

using ferrybox::CodePage1251;
using ferrybox::IniDocument;

// Sections and keys the program reads and writes, in the letter cases a hand-edited file may use.
constexpr std::array<std::string_view, 5> kSections{"GENERAL", "SMTP", "FTP", "smtp", "General"};
constexpr std::array<std::string_view, 8> kKeys{"Dir",    "TipUpload", "Now",   "IS",
                                                "SERVER", "PASSWORD",  "Login", "RemoutDir"};

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(
        a, b, [](unsigned char x, unsigned char y) { return (x | 0x20) == (y | 0x20); });
}

std::string_view trimBlanks(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// What a read of a written value gives: one line, blanks around and one pair of quotes gone.
std::string expectedReadBack(std::string_view written) {
    std::string line(written);
    std::ranges::replace_if(
        line, [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    std::string_view value = trimBlanks(line);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

std::size_t lineBreaks(std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count(text, '\n')) +
           static_cast<std::size_t>(std::ranges::count(text, '\r'));
}

void checkValue(const std::optional<std::string>& value) {
    if (!value) return;
    FUZZ_CHECK(value->find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(characterCount(*value) <= IniDocument::kMaxValueLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    auto section = kSections[input.ConsumeIntegralInRange<std::size_t>(0, kSections.size() - 1)];
    auto key = kKeys[input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
    std::string written = input.ConsumeRandomLengthString(4096);
    std::string file = input.ConsumeRemainingBytesAsString();

    auto document = IniDocument::parse(file);
    std::array<std::array<std::optional<std::string>, kKeys.size()>, kSections.size()> before;
    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            before[s][k] = document.value(kSections[s], kKeys[k]);
            checkValue(before[s][k]);
        }
    }

    document.set(section, key, written);
    auto text = document.text();
    auto reread = IniDocument::parse(text);
    auto readBack = reread.value(section, key);
    FUZZ_CHECK(readBack.has_value());
    checkValue(readBack);
    auto expected = expectedReadBack(written);
    if (characterCount(expected) <= IniDocument::kMaxValueLength) FUZZ_CHECK(*readBack == expected);

    for (std::size_t s = 0; s < kSections.size(); ++s) {
        for (std::size_t k = 0; k < kKeys.size(); ++k) {
            if (sameName(kSections[s], section) && sameName(kKeys[k], key)) continue;
            FUZZ_CHECK(reread.value(kSections[s], kKeys[k]) == before[s][k]);
        }
    }

    // The file on disk: the code page conversion neither adds nor removes a line break.
    auto onDisk = CodePage1251::fromUtf8(text);
    FUZZ_CHECK(lineBreaks(onDisk) == lineBreaks(text));
    auto loaded = CodePage1251::toUtf8(onDisk);
    FUZZ_CHECK(lineBreaks(loaded) == lineBreaks(text));
    FUZZ_CHECK(CodePage1251::isValidUtf8(loaded));
    checkValue(IniDocument::parse(loaded).value(section, key));
    return 0;
}
