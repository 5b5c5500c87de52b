/*
 * Runs a real SendCycle on folders inside a temporary directory, with a fake clock and test
 * channels in place of the real ones. A test puts files into exportDir, calls run(), and then
 * looks at the folders, the day's log, data.ini and the reasons copied out of the cycle. The
 * folders, settings store, clock and channels belong to the fixture, so a second run() in the same
 * test continues from what the first one left.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "settings/settings_store.h"
#include "support/folder_names.h"
#include "support/temp_dir.h"
#include "transfer/fake_clock.h"
#include "transfer/send_cycle.h"
#include "transfer/test_channel.h"

namespace ferrybox::test {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

class SendCycleTest : public ::testing::Test {
protected:
    SendCycleTest() : store(program / "data.ini") {
        // create_directory() makes a single level, so program has to come before the working
        // folders inside it.
        for (const auto& folder :
             {program, dirs.logs, dirs.sents, dirs.forEmail, dirs.forFtp, exportDir}) {
            std::filesystem::create_directory(folder);
        }
    }

    std::expected<std::string, TransferError> run(int deliveryType,
                                                  std::chrono::milliseconds settle = {}) {
        // A new cycle for each call, so nothing carries over inside the cycle object itself.
        SendCycle cycle({.dirs = dirs,
                         .exportDir = exportDir.string(),
                         .deliveryType = static_cast<DeliveryType>(deliveryType),
                         .emailChannel = emailChannel,
                         .ftpChannel = ftpChannel,
                         .settingsStore = &store,
                         .clock = clock,
                         .settleInterval = settle,
                         .progress = nullptr,
                         .beforeOpeningNewFiles = beforeOpening});
        auto status = cycle.run();
        // The cycle ends with this function, so its reasons are copied into the fixture for the
        // test to read.
        stopReason = cycle.stopReason();
        queueFailure = cycle.queueFailure();
        return status;
    }

    // The log of that day must exist, because the result of readLines() is dereferenced without a
    // check.
    Lines logOf(const std::string& day = "2024_03_05") const {
        return *TextFile::readLines(dirs.logs / (day + ".txt"));
    }

    // Reads the file behind store directly. A file not yet written gives an empty string.
    std::string sendRecord() const {
        auto path = program / "data.ini";
        return std::filesystem::exists(path) ? test::readFile(path) : std::string{};
    }

    // Between the choice of the new files and their opening, F1.txt is removed and putInPlace
    // puts something else under its name: that is not taken in any delivery type, and F2.txt,
    // not swapped, still goes through to the archive.
    void expectSwapNotTaken(const std::function<void()>& putInPlace, const std::string& logLine) {
        auto swapped = exportDir / "F1.txt";
        for (int deliveryType : {1, 0, 2}) {
            SCOPED_TRACE("type " + std::to_string(deliveryType));
            // Otherwise a line logged for the previous delivery type could satisfy the search
            // below.
            std::filesystem::remove(dirs.logs / "2024_03_05.txt");
            test::writeFile(swapped, "chosen");
            test::writeFile(exportDir / "F2.txt", "taken");
            beforeOpening = [&] {
                std::filesystem::remove(swapped);
                putInPlace();
            };

            ASSERT_TRUE(run(deliveryType));

            auto log = logOf();
            EXPECT_NE(std::find(log.begin(), log.end(), logLine), log.end());
            // putInPlace must leave an entry named F1.txt, which the cycle has to leave where it
            // is.
            EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
            EXPECT_TRUE(namesIn(dirs.forFtp).empty());
            EXPECT_TRUE(namesIn(dirs.forEmail).empty());
            EXPECT_EQ(namesIn(dirs.sents), Names{"F2.txt"});
            EXPECT_EQ(test::readFile(dirs.sents / "F2.txt"), "taken");
            std::filesystem::remove(dirs.sents / "F2.txt");
            std::filesystem::remove(swapped);
        }
        // The lambda refers to local variables of this function and must not outlive them.
        beforeOpening = nullptr;
    }

    // The members below are initialized in this order, each path from an earlier one, and store
    // needs program.
    test::TempDir root;
    std::filesystem::path program = root / "prog";
    WorkingDirs dirs{program / "Logs", program / "Sents", program / "ForEmail", program / "ForFTP"};
    std::filesystem::path exportDir = root / "export";
    SettingsStore store;
    test::FakeClock clock;
    test::TestChannel email;
    test::TestChannel ftp;
    DeliveryChannel* emailChannel = &email;
    DeliveryChannel* ftpChannel = &ftp;
    // What the last run() said of a pass that could not start its work.
    std::string stopReason;
    std::string queueFailure;
    // Runs between the choice of the new files and their opening.
    std::function<void()> beforeOpening;
};

}  // namespace ferrybox::test
