/*
 * Checks that the shared libcurl instance is created once and that its wrappers hand options and
 * results through to the real library.
 */
#include "platform/curl_library.h"

#include <gtest/gtest.h>

namespace ferrybox {
namespace {

TEST(CurlLibrary, LoadsOnceAndPassesVariadicArgumentsThrough) {
    auto first = CurlLibrary::instance();
    ASSERT_TRUE(first) << first.error().message;
    auto second = CurlLibrary::instance();
    ASSERT_TRUE(second);
    // These are pointers, so equality means one and the same object.
    EXPECT_EQ(*first, *second);

    const CurlLibrary& curl = **first;
    CURL* handle = curl.easyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl.easySetopt(handle, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
    // An out-of-range long is refused, so the value really reached libcurl.
    EXPECT_EQ(curl.easySetopt(handle, CURLOPT_IPRESOLVE, 99L), CURLE_BAD_FUNCTION_ARGUMENT);
    // Zero is a valid descriptor number, so reading CURL_SOCKET_BAD afterwards shows that the call
    // wrote here.
    curl_socket_t socket = 0;
    EXPECT_EQ(curl.easyGetinfo(handle, CURLINFO_ACTIVESOCKET, &socket), CURLE_OK);
    EXPECT_EQ(socket, CURL_SOCKET_BAD);
    curl.easyCleanup(handle);
    EXPECT_STREQ(curl.easyStrerror(CURLE_OK), "No error");
}

}  // namespace
}  // namespace ferrybox
