// The stored password as data.ini holds it, whatever was typed into the file: decoding never
// fails other than by its error result and gives valid UTF-8; a typed password is stored as
// digits alone (so it cannot break its line) and decodes to itself in the file's code page.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "fuzz_check.h"
#include "platform/code_page_1251.h"
#include "settings/password_codec.h"

using ferrybox::CodePage1251;
using ferrybox::PasswordCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    bool buildKey = input.ConsumeBool();
    std::string key = input.ConsumeBytesAsString(6);
    std::string text = input.ConsumeRemainingBytesAsString();
    // Keys are six letters or digits (checked when the build is configured).
    if (buildKey || key.size() != 6 ||
        !std::ranges::all_of(key, [](unsigned char c) { return std::isalnum(c) && c < 0x80; })) {
        key.clear();
    }
    PasswordCodec codec = key.empty() ? PasswordCodec() : PasswordCodec(key);

    auto decoded = codec.decode(text);
    if (decoded) FUZZ_CHECK(CodePage1251::isValidUtf8(*decoded));

    auto stored = codec.encode(text);
    FUZZ_CHECK(std::ranges::all_of(stored, [](char c) { return c >= '0' && c <= '9'; }));
    FUZZ_CHECK(stored.size() % 3 == 0);
    auto back = codec.decode(stored);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == CodePage1251::toUtf8(CodePage1251::fromUtf8(text)));
    return 0;
}
