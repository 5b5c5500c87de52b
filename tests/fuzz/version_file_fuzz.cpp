// stversion.txt as any server may send it: the published version has no control characters at
// its ends and no line break, no companion line holds a line break, and a name taken as plain
// never leads out of the folder it is appended to.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/code_page_1251.h"
#include "update/version_file.h"

using ferrybox::CodePage1251;
using ferrybox::VersionFile;

namespace {

bool isControl(char c) { return static_cast<unsigned char>(c) <= 32; }

void checkPlainName(std::string_view name) {
    if (!VersionFile::isPlainFileName(name)) return;
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name != "." && name != "..");
    FUZZ_CHECK(name.find_first_of("/\\:") == std::string_view::npos);
    FUZZ_CHECK(std::ranges::none_of(name, [](unsigned char c) { return c < 32 || c == 0x7f; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = VersionFile::parse(bytes);
    // Without a UTF-8 byte-order mark the text is converted, and then always valid.
    bool passedThrough = bytes.starts_with("\xEF\xBB\xBF");

    const auto& version = file.publishedVersion();
    FUZZ_CHECK(version.find_first_of("\r\n") == std::string::npos);
    if (!version.empty()) FUZZ_CHECK(!isControl(version.front()) && !isControl(version.back()));
    if (!passedThrough) FUZZ_CHECK(CodePage1251::isValidUtf8(version));
    FUZZ_CHECK(VersionFile::trimControls(version) == version);

    for (const auto& line : file.companionLines()) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        if (!passedThrough) FUZZ_CHECK(CodePage1251::isValidUtf8(line));
        checkPlainName(line);
        checkPlainName(VersionFile::trimControls(line));
    }
    checkPlainName(bytes);
    return 0;
}
