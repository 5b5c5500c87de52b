// The libcurl linked into ferrybox.exe is built by scripts/windows, not taken from a system: a
// recipe that lost libssh2 or zlib would still link, and only an SFTP delivery or a compressed
// update download in an office would show it.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

namespace ferrybox {
namespace {

TEST(WindowsLibcurl, SpeaksSftpAndDecodesGzipBodies) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(info, nullptr);
    bool sftp = false;
    for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol)
        sftp = sftp || std::string(*protocol) == "sftp";
    EXPECT_TRUE(sftp);
    EXPECT_NE(info->features & CURL_VERSION_LIBZ, 0);
    ASSERT_NE(info->libssh_version, nullptr);
    EXPECT_EQ(std::string(info->libssh_version).rfind("libssh2/", 0), 0u) << info->libssh_version;
}

}  // namespace
}  // namespace ferrybox
