#include "platform/curl_library.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(CurlLibrary, LoadsOnceAndPassesVariadicArgumentsThrough) {
    auto first = CurlLibrary::instance();
    ASSERT_TRUE(first) << first.error().message;
    auto second = CurlLibrary::instance();
    ASSERT_TRUE(second);
    EXPECT_EQ(*first, *second);

    const CurlLibrary& curl = **first;
    CURL* handle = curl.easyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl.easySetopt(handle, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
    // An out-of-range long is refused, so the value really reached libcurl.
    EXPECT_EQ(curl.easySetopt(handle, CURLOPT_IPRESOLVE, 99L), CURLE_BAD_FUNCTION_ARGUMENT);
    curl_socket_t socket = 0;
    EXPECT_EQ(curl.easyGetinfo(handle, CURLINFO_ACTIVESOCKET, &socket), CURLE_OK);
    EXPECT_EQ(socket, CURL_SOCKET_BAD);
    curl.easyCleanup(handle);
    EXPECT_STREQ(curl.easyStrerror(CURLE_OK), "No error");
}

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
