// The tray program's side of a job on Windows: ferrybox.exe started as a job process, its
// result read back over the pipe.
#include <gtest/gtest.h>

#include "app/job_process.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(WindowsJobProcess, TheResultOfAJobIsReadBack) {
    test::TempDir program;
    JobProcess jobs{FERRYBOX_BINARY, program.path()};
    // This build names no update site, so the check hands nothing over. A result line that
    // came back in text mode, ended in CR LF, would be no result at all.
    auto handedOver = jobs.checkForUpdate();
    ASSERT_TRUE(handedOver) << handedOver.error().message;
    EXPECT_FALSE(*handedOver);
}

}  // namespace
}  // namespace ferrybox
