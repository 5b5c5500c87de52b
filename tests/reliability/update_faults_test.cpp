// Error statuses of the update site other than a missing file: the download answers false and
// leaves no bytes of the error page behind, and once the site answers again the file comes whole.
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/update_site.h"
#include "update/update_test_site.h"

namespace ferrybox {
namespace {

using test::UpdateTestSite;

TEST(UpdateSiteFaults, AnErrorStatusFailsTheDownloadAndTheNextOneAfterRecoveryGetsTheFile) {
    const std::string body(100'000, 'u');
    for (const auto* status : {"500", "503"}) {
        SCOPED_TRACE(status);
        test::TempDir dir;
        {
            UpdateTestSite failing({"--status", std::string("ferrybox.tmp=") + status});
            failing.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
            EXPECT_FALSE(
                UpdateSite(failing.baseUrl(), dir / "Temp").DownloadToTemp("ferrybox.tmp"));
            EXPECT_EQ(test::readFile(dir / "Temp" / "ferrybox.tmp"), "");
        }
        UpdateTestSite recovered;
        recovered.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
        EXPECT_TRUE(UpdateSite(recovered.baseUrl(), dir / "Temp").DownloadToTemp("ferrybox.tmp"));
        EXPECT_EQ(test::readFile(dir / "Temp" / "ferrybox.tmp"), body);
    }
}

// A body that comes, but too slowly: below the lowest rate, or steadily but past the time one
// file may take. The download fails (limits shortened here through the site's own limits).
TEST(UpdateSiteFaults, ATrickledBodyFailsAndTheNextDownloadAfterRecoveryGetsTheFile) {
    struct Case {
        const char* name;
        const char* rate;  // bytes per second the site sends at
        std::size_t size;
    };
    const Case cases[] = {{"BelowTheLowestRate", "20", 10'000},
                          {"PastTheTimeForOneFile", "4000", 60'000}};
    DownloadLimits limits;
    limits.stall = std::chrono::seconds(3);
    limits.minBytesPerSecond = 1000;
    limits.total = std::chrono::seconds(5);
    for (const auto& [name, rate, size] : cases) {
        SCOPED_TRACE(name);
        const std::string body(size, 't');
        test::TempDir dir;
        {
            UpdateTestSite trickling({"--trickle", std::string("ferrybox.tmp=") + rate});
            trickling.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
            EXPECT_FALSE(UpdateSite(trickling.baseUrl(), dir / "Temp", limits)
                             .DownloadToTemp("ferrybox.tmp"));
        }
        UpdateTestSite recovered;
        recovered.publish("ferrybox.tmp", body, UpdateTestSite::Signing::None);
        EXPECT_TRUE(
            UpdateSite(recovered.baseUrl(), dir / "Temp", limits).DownloadToTemp("ferrybox.tmp"));
        EXPECT_EQ(test::readFile(dir / "Temp" / "ferrybox.tmp"), body);
    }
}

}  // namespace
}  // namespace ferrybox
