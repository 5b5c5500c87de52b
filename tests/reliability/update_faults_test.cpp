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

}  // namespace
}  // namespace ferrybox
