/*
 * Runs UpdateSite against a local HTTP server and compares what DownloadToTemp answers with the
 * bytes it leaves on disk. A download test publishes bodies through UpdateTestSite, points an
 * UpdateSite at its baseUrl() and a Temp folder in a fresh TempDir, then reads the target back.
 * Server faults are picked by file name in the site's constructor, so those names must match the
 * published ones. URL building is checked without a server.
 */
#include "update/update_site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "update/update_test_site.h"

namespace ferrybox {
namespace {

using test::readFile;
using test::TempDir;
using test::UpdateTestSite;
using test::writeFile;

TEST(UpdateSite, DownloadsIntoTempCreatedOneLevelDeep) {
    UpdateTestSite site;
    std::string body(300000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values before repeating, so NUL, CR
    // and LF are among them and a text-mode write or a stop at zero would show.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    site.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
    TempDir dir;

    // Here the parent of Temp is absent too, and the download must fail without creating either
    // level.
    UpdateSite nested(site.baseUrl(), dir / "missing" / "Temp");
    EXPECT_FALSE(nested.DownloadToTemp("ferrybox.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

    UpdateSite update(site.baseUrl(), dir / "Temp");
    EXPECT_TRUE(update.DownloadToTemp("ferrybox.tmp"));
    EXPECT_EQ(readFile(dir / "Temp" / "ferrybox.tmp"), body);
}

TEST(UpdateSite, FailuresLeaveAnEmptyOrPartialTargetAndAnswerFalse) {
    UpdateTestSite site(
        {"--truncate", "cut.bin", "--redirect", "moved.bin=/good.bin", "--stall", "stalled.bin"});
    // good.bin is published so that following the redirect from moved.bin would succeed and be
    // noticed.
    for (auto name : {"good.bin", "cut.bin", "moved.bin", "stalled.bin"})
        site.publish(name, std::string(4096, 'g'), UpdateTestSite::Signing::None);
    TempDir dir;
    std::filesystem::create_directory(dir / "Temp");
    DownloadLimits limits;
    limits.stall = std::chrono::seconds(1);
    UpdateSite update(site.baseUrl(), dir / "Temp", limits);

    struct Case {
        const char* name;
        std::size_t leftBytes;
    };
    // The older copy is 13 bytes long, so a size of 0 or 2048 proves it was discarded even though
    // the download failed. cut.bin keeps the half of its 4096 bytes that arrived; missing.bin was
    // not published.
    for (const auto& [name, leftBytes] : {Case{"missing.bin", 0}, Case{"moved.bin", 0},
                                          Case{"cut.bin", 2048}, Case{"stalled.bin", 0}}) {
        writeFile(dir / "Temp" / name, "an older copy");
        EXPECT_FALSE(update.DownloadToTemp(name)) << name;
        EXPECT_EQ(readFile(dir / "Temp" / name).size(), leftBytes) << name;
    }
    // Has to come before good.bin is requested by its own name below.
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp" / "good.bin")) << "redirect followed";

    // The new limit must not reach the update object built earlier: 4096 bytes fail against 100
    // here, yet update still fetches them.
    limits.maxBytes = 100;
    EXPECT_FALSE(UpdateSite(site.baseUrl(), dir / "Temp", limits).DownloadToTemp("good.bin"));
    EXPECT_TRUE(update.DownloadToTemp("good.bin"));
}

TEST(UpdateSite, AsksForACompressedBodyAndWritesItDecodedWithinItsBound) {
    // The server answers these only to a client that accepts gzip (406 otherwise).
    UpdateTestSite site({"--gzip", "ferrybox.tmp", "--gzip", "zeros.bin"});
    std::string body;
    for (int line = 0; body.size() < 200000; ++line)
        body += "line " + std::to_string(line) + " of a release\r\n";
    site.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
    site.publish("zeros.bin", std::string(1u << 20, '\0'), UpdateTestSite::Signing::None);
    TempDir dir;

    UpdateSite update(site.baseUrl(), dir / "Temp");
    ASSERT_TRUE(update.DownloadToTemp("ferrybox.tmp")) << site.serverLog();
    EXPECT_EQ(readFile(dir / "Temp" / "ferrybox.tmp"), body);

    // A megabyte of zeros comes as about a kilobyte: the bound holds for what it decodes to.
    DownloadLimits limits;
    limits.maxBytes = 64 * 1024;
    EXPECT_FALSE(UpdateSite(site.baseUrl(), dir / "Temp", limits).DownloadToTemp("zeros.bin"));
    // file_size throws when the file is absent, so a partial or empty target must remain.
    EXPECT_LE(std::filesystem::file_size(dir / "Temp" / "zeros.bin"), limits.maxBytes);
}

TEST(UpdateSite, NoSiteOrNoPlainNameFetchesNothing) {
    UpdateTestSite site;
    TempDir dir;
    EXPECT_FALSE(UpdateSite("", dir / "Temp").DownloadToTemp("stversion.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Temp"));
    UpdateSite update(site.baseUrl(), dir / "Temp");
    for (auto name : {"", "..", "../x", "a/b", "C:x"})
        EXPECT_FALSE(update.DownloadToTemp(name)) << name;
    auto ftpUrl = "ftp://127.0.0.1:" + site.baseUrl().substr(site.baseUrl().rfind(':') + 1);
    EXPECT_FALSE(UpdateSite(ftpUrl, dir / "Temp").DownloadToTemp("stversion.txt"));
    EXPECT_TRUE(site.requests().empty());
}

TEST(UpdateSite, NamesAreEscapedIntoTheUrl) {
    struct Case {
        std::string name;
        std::string url;
    };
    // Escaping works on UTF-8 bytes, so one Cyrillic letter becomes two escapes, and a literal %
    // becomes %25.
    for (const auto& [name, url] : {
             Case{"ferrybox.tmp", "http://h/u/ferrybox.tmp"},
             Case{"a b~_-.dat", "http://h/u/a%20b~_-.dat"},
             Case{"x?y#z%", "http://h/u/x%3Fy%23z%25"},
             Case{"ф", "http://h/u/%D1%84"},
         }) {
        EXPECT_EQ(UpdateSite::urlFor("http://h/u/", name), url);
    }
}

}  // namespace
}  // namespace ferrybox
