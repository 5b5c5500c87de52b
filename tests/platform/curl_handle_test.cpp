#include "platform/curl_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace ferrybox {
namespace {

TEST(CurlHandle, KeepsItsErrorBufferAndListsThroughAMove) {
    auto created = CurlHandle::create();
    ASSERT_TRUE(created) << created.error().message;
    CurlHandle moved = std::move(*created);
    // Nothing listens on port 1 of the loopback address.
    ASSERT_TRUE(moved.setServer("http", "127.0.0.1", 1));
    EXPECT_EQ(moved.setList(CURLOPT_HTTPHEADER, {"X-One: 1", "X-Two: 2"}), CURLE_OK);

    CURLcode result = moved.perform();

    EXPECT_EQ(result, CURLE_COULDNT_CONNECT);
    // The buffer's own words name the address, the general text for the code does not.
    EXPECT_NE(moved.errorText(result).find("127.0.0.1"), std::string::npos)
        << moved.errorText(result);
    EXPECT_EQ(moved.activeSocket(), CURL_SOCKET_BAD);
    moved.close();
    EXPECT_EQ(moved.get(), nullptr);
}

TEST(CurlHandle, RefusesAHostThatIsNoHostName) {
    auto handle = CurlHandle::create();
    ASSERT_TRUE(handle);
    EXPECT_FALSE(handle->setServer("ftp", "user@host/path", 21));
}

}  // namespace
}  // namespace ferrybox
