// libcurl loaded from a shared library at run time, as the Linux build does; ferrybox.exe links
// libcurl, so no file name can fail there.
#include <gtest/gtest.h>

#include "platform/curl_library.h"

namespace ferrybox {
namespace {

TEST(CurlLibrary, ALibraryThatCannotServeIsAnErrorNamingIt) {
    struct Case {
        const char* fileName;
        const char* reason;
    };
    const Case cases[] = {
        {"libferrybox-absent.so.9", "cannot open shared object file"},
        // It opens, but has none of libcurl's functions.
        {"libm.so.6", "curl_global_init"},
    };
    for (const auto& [fileName, reason] : cases) {
        SCOPED_TRACE(fileName);
        auto library = CurlLibrary::open(fileName);
        ASSERT_FALSE(library);
        EXPECT_NE(library.error().message.find(std::string("Не удается загрузить ") + fileName),
                  std::string::npos)
            << library.error().message;
        EXPECT_NE(library.error().message.find(reason), std::string::npos)
            << library.error().message;
    }
}

}  // namespace
}  // namespace ferrybox
