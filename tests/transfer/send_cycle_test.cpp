/*
 * Runs whole send passes in a temporary folder, with test channels and a settable clock, and
 * checks what a pass leaves behind: folder contents, the day's log, the status text and the stop
 * reason. A test typically lays files into the export folder or a queue, sets how the channels
 * answer and calls run() with a delivery type: 0 for e-mail, 1 for FTP, 2 for both. A file goes
 * from the export folder into the queue of each selected channel and after delivery into the
 * archive, so a failing or absent channel keeps it in the queue. Passes on one day share a log, so
 * line counts add up.
 */
#include "transfer/send_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/file_copy.h"
#include "platform/path_text.h"
#include "platform/text_file.h"
#include "support/temp_dir.h"
#include "transfer/collect_files.h"
#include "transfer/send_cycle_fixture.h"

namespace ferrybox {
namespace {

using test::Lines;
using test::Names;
using test::namesIn;
using test::SendCycleTest;

// A1.dbf stays because of its first letter, while f1.dbf goes in lower case and zz without an
// extension. Feb starts with a fitting letter but is a folder: it is neither moved nor searched,
// so the F2.dbf inside it stays as well.
TEST_F(SendCycleTest, TakesFilesByTheirFirstLetterOnly) {
    for (auto name : {"f1.dbf", "A1.dbf", "Lx.txt", "zz"}) test::writeFile(exportDir / name, name);
    std::filesystem::create_directory(exportDir / "Feb");
    test::writeFile(exportDir / "Feb" / "F2.dbf", "inside");
    email.answer = false;

    ASSERT_TRUE(run(0));

    EXPECT_EQ(namesIn(dirs.forEmail), (Names{"Lx.txt", "f1.dbf", "zz"}));
    EXPECT_EQ(test::readFile(dirs.forEmail / "Lx.txt"), "Lx.txt");
    EXPECT_EQ(namesIn(exportDir), (Names{"A1.dbf", "Feb"}));
    EXPECT_EQ(namesIn(exportDir / "Feb"), Names{"F2.dbf"});
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    EXPECT_TRUE(ftp.calls.empty());
}

TEST_F(SendCycleTest, EmptyFoldersLogThatNothingIsNew) {
    auto status = run(2);

    ASSERT_TRUE(status);
    EXPECT_EQ(*status, "10:15:00 Файлы на отправку отсутствуют.");
    EXPECT_EQ(logOf(), (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                              "Новые файлы на отправку отсутствуют.",
                              "10:15:00 Отправка файлов завершена."}));
    // data.ini holds the recorded day of sending, so a pass with nothing new and nothing queued
    // must not create it.
    EXPECT_FALSE(std::filesystem::exists(program / "data.ini"));
    EXPECT_TRUE(email.calls.empty());
    EXPECT_TRUE(ftp.calls.empty());
}

// A missing folder ends the pass at once: the log has no closing line, the waiting e-mail file is
// not tried and no day is recorded. A folder refused for being the program's own is a milder case,
// where the queue still goes.
TEST_F(SendCycleTest, AMissingExportFolderLeavesTheQueuesAlone) {
    // Names on Windows match whatever their case: "Export" would be the fixture's "export".
    auto missing = root / "gone";
    exportDir = missing;
    test::writeFile(dirs.forEmail / "F1.txt", "waiting");

    auto status = run(0);

    ASSERT_TRUE(status);
    EXPECT_EQ(*status, "10:15:00Директория " + missing.string() + " не существует!");
    EXPECT_EQ(logOf(), (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                              "Директория " + missing.string() + " не существует!"}));
    EXPECT_EQ(stopReason, "Директория " + missing.string() + " не существует!");
    EXPECT_EQ(namesIn(dirs.forEmail), Names{"F1.txt"});
    EXPECT_TRUE(email.calls.empty());
    EXPECT_EQ(sendRecord(), "");
}

TEST_F(SendCycleTest, BothChannelsDeliverAndTheFtpCopyReachesTheArchive) {
    test::writeFile(exportDir / "F5.txt", "report");

    auto status = run(2);

    ASSERT_TRUE(status);
    EXPECT_EQ(*status,
              "10:15:00 Отправка файлов.\n10:15:00 Отправка файлов на FTP завершена.\n"
              "10:15:00 Отправка файлов на Email завершена.");
    EXPECT_EQ(logOf(),
              (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                     "Есть файлы на доотправку на Email.", "Есть файлы на доотправку на FTP.",
                     "Файл на отправку " + (dirs.forEmail / "F5.txt").string(),
                     "Файл на отправку " + (dirs.forFtp / "F5.txt").string(),
                     "10:15:00 Отправка файлов завершена."}));
    // Each queue delivered its own F5.txt, and the two meet here under one name. Within one pass
    // that is no conflict: the exact log above has no line about a failed move.
    EXPECT_EQ(namesIn(dirs.sents), Names{"F5.txt"});
    EXPECT_EQ(test::readFile(dirs.sents / "F5.txt"), "report");
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    EXPECT_TRUE(namesIn(exportDir).empty());
    EXPECT_NE(sendRecord().find("Now=05.03.2024"), std::string::npos);
    EXPECT_NE(sendRecord().find("IS=1"), std::string::npos);

    // A name an earlier pass archived: each queue's copy is dropped with the line.
    test::writeFile(exportDir / "F5.txt", "report again");
    ASSERT_TRUE(run(2));
    auto log = logOf();
    // One line for each queue, so 2. The archive keeps the content of the first pass, and the new
    // copies leave their queues although they were not archived; otherwise they would be sent
    // again.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "Не удалось переместить файл F5.txt в " + dirs.sents.string()),
              2);
    EXPECT_EQ(test::readFile(dirs.sents / "F5.txt"), "report");
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
}

TEST_F(SendCycleTest, AFailedChannelKeepsItsQueue) {
    struct Case {
        bool emailDelivers;
        bool ftpDelivers;
        const char* status;
        Names emailQueue;
        Names ftpQueue;
        Names archive;
    };
    // An e-mail failure takes the place of the opening line of the status, while an FTP failure is
    // added below it. One successful channel is enough for the archive to get the file, even with
    // the other queue still holding its own copy.
    const Case cases[] = {
        {false,
         true,
         "10:15:00 Не удачная попытка отправки на Email.\n10:15:00 Отправка файлов на FTP "
         "завершена.",
         {"F5.txt"},
         {},
         {"F5.txt"}},
        {true,
         false,
         "10:15:00 Отправка файлов.\n10:15:00 Не удачная попытка выгрузки на FTP.\n"
         "10:15:00 Отправка файлов на Email завершена.",
         {},
         {"F5.txt"},
         {"F5.txt"}},
        {false,
         false,
         "10:15:00 Не удачная попытка отправки на Email.\n10:15:00 Не удачная попытка выгрузки на "
         "FTP.",
         {"F5.txt"},
         {"F5.txt"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The logs and the archive are emptied too: logOf() would otherwise return the lines of
        // earlier cases, and an F5.txt archived before would make the next move fail with a line
        // that the last check forbids.
        for (const auto& folder : {dirs.sents, dirs.forEmail, dirs.forFtp, dirs.logs}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        }
        test::writeFile(exportDir / "F5.txt", "report");
        email.answer = c.emailDelivers;
        ftp.answer = c.ftpDelivers;

        auto status = run(2);

        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status);
        EXPECT_EQ(namesIn(dirs.forEmail), c.emailQueue);
        EXPECT_EQ(namesIn(dirs.forFtp), c.ftpQueue);
        EXPECT_EQ(namesIn(dirs.sents), c.archive);
        auto log = logOf();
        EXPECT_NE(std::find(log.begin(), log.end(), "Соединение отклонено"), log.end());
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const auto& line) { return line.starts_with("Не удалось"); }),
                  0);
    }
}

TEST_F(SendCycleTest, PartsAChannelReportsDeliveredAreArchivedAtOnce) {
    for (bool delivers : {false, true}) {
        SCOPED_TRACE(delivers ? "the channel delivers the rest" : "the channel then fails");
        for (const auto& folder : {dirs.sents, dirs.forEmail, dirs.logs}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        }
        for (auto name : {"F1.txt", "F2.txt", "F3.txt"})
            test::writeFile(dirs.forEmail / name, name);
        email.answer = delivers;
        // The channel reports two files as delivered before it gives its final answer. The hook
        // then looks at the archive while deliver() is still running, so a pass that archived just
        // at the end would leave the list empty.
        email.deliveredOneByOne = 2;
        Names archivedDuringDelivery;
        email.duringDelivery = [&] { archivedDuringDelivery = namesIn(dirs.sents); };

        ASSERT_TRUE(run(0));

        // The channel's list is in listing order; its first two went as parts.
        Names given;
        // The channel object lives through both rounds and its calls add up, so the last one
        // belongs to this round.
        for (const auto& path : email.calls.back()) given.push_back(path.filename().string());
        // The file system sets the listing order, so the two parts are not known beforehand. With
        // a list of F3, F1, F2 the sorted parts are F1 and F3, and F2 is the one left in the queue
        // when the channel fails.
        Names parts{given[0], given[1]};
        std::ranges::sort(parts);
        EXPECT_EQ(archivedDuringDelivery, parts);
        EXPECT_EQ(namesIn(dirs.forEmail), delivers ? Names{} : Names{given[2]});
        EXPECT_EQ(namesIn(dirs.sents), delivers ? (Names{"F1.txt", "F2.txt", "F3.txt"}) : parts);
        for (const auto& line : logOf()) EXPECT_FALSE(line.starts_with("Не удалось")) << line;
    }
}

// A null channel is not a failed one: the file is queued and the log mentions the queue, but there
// is no delivery line and no failure text. The day is recorded all the same.
TEST_F(SendCycleTest, AChannelNotYetAvailableLeavesItsQueueWaiting) {
    ftpChannel = nullptr;
    test::writeFile(exportDir / "F1.txt", "x");

    auto status = run(1);

    ASSERT_TRUE(status);
    EXPECT_EQ(*status, "10:15:00 Отправка файлов.");
    EXPECT_EQ(logOf(),
              (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                     "Есть файлы на доотправку на FTP.", "10:15:00 Отправка файлов завершена."}));
    EXPECT_EQ(namesIn(dirs.forFtp), Names{"F1.txt"});
    EXPECT_NE(sendRecord().find("Now=05.03.2024"), std::string::npos);
}

TEST_F(SendCycleTest, AChannelWhoseSettingsAreUnusableFailsAloneAndTheOtherIsArchived) {
    struct Case {
        const char* name;
        bool emailFault;
        bool faultFoundLate;  // the check passes and deliver() reports the fault
        std::string status;
        Names emailQueue;
        Names ftpQueue;
    };
    const Case cases[] = {
        {"FTP port",
         false,
         false,
         "10:15:00 Отправка файлов.\n10:15:00 Не удачная попытка выгрузки на FTP.\n"
         "10:15:00 Отправка файлов на Email завершена.",
         {},
         {"F1.txt"}},
        {"e-mail password",
         true,
         false,
         "10:15:00 Не удачная попытка отправки на Email.\n10:15:00 Отправка файлов на FTP "
         "завершена.",
         {"F1.txt"},
         {}},
        {"found late",
         true,
         true,
         "10:15:00 Не удачная попытка отправки на Email.\n10:15:00 Отправка файлов на FTP "
         "завершена.",
         {"F1.txt"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : {dirs.sents, dirs.forEmail, dirs.forFtp, dirs.logs}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        }
        email = {};
        ftp = {};
        test::TestChannel& faulty = c.emailFault ? email : ftp;
        TransferError fault{TransferError::Kind::Setting, "'' is not a valid integer value"};
        // A fault can surface at two points. As the answer of deliver() it comes after one
        // recorded call; as a settings fault it is found beforehand, and deliver() must not be
        // called at all. Status, queues and archive are expected to come out the same either way.
        if (c.faultFoundLate) {
            faulty.answer = std::unexpected(fault);
        } else {
            faulty.settingsFault = fault;
        }
        test::writeFile(exportDir / "F1.txt", "x");

        auto status = run(2);

        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status);
        EXPECT_EQ(faulty.calls.size(), c.faultFoundLate ? 1u : 0u);
        EXPECT_EQ(namesIn(dirs.forEmail), c.emailQueue);
        EXPECT_EQ(namesIn(dirs.forFtp), c.ftpQueue);
        EXPECT_EQ(namesIn(dirs.sents), Names{"F1.txt"});
        auto log = logOf();
        EXPECT_NE(std::find(log.begin(), log.end(), fault.message), log.end());
        EXPECT_EQ(log.back(), "10:15:00 Отправка файлов завершена.");
    }
}

TEST_F(SendCycleTest, QueuedFilesAreTriedAgainAndRecordTheDay) {
    test::writeFile(dirs.forEmail / "E1.txt", "from yesterday");
    // Delivery type 0 leaves FTP unselected, so Z1.txt stays, yet the log still mentions that its
    // queue has files.
    test::writeFile(dirs.forFtp / "Z1.txt", "queue of an unselected channel");
    email.answer = false;

    ASSERT_TRUE(run(0));

    EXPECT_EQ(logOf(),
              (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                     "Новые файлы на отправку отсутствуют.", "Есть файлы на доотправку на Email.",
                     "Есть файлы на доотправку на FTP.",
                     "Файл на отправку " + (dirs.forEmail / "E1.txt").string(),
                     "Соединение отклонено", "10:15:00 Отправка файлов завершена."}));
    EXPECT_TRUE(ftp.calls.empty());
    EXPECT_EQ(namesIn(dirs.forFtp), Names{"Z1.txt"});
    // The day is recorded although nothing new came and the delivery failed; the attempt on a
    // queued file is enough.
    EXPECT_NE(sendRecord().find("Now=05.03.2024"), std::string::npos);
}

// The archive cannot take a delivered file (a full disk, no permission, an I/O error): the
// file waits in its queue marked as delivered, and a pass that finds room archives it without
// sending it again.
TEST_F(SendCycleTest, ADeliveredFileTheArchiveCannotTakeWaitsAndIsNotSentAgain) {
    test::writeFile(exportDir / "F1.txt", "report");
    // A plain file where the archive folder should be makes each move into it fail, for root too,
    // which a missing write permission would not.
    std::filesystem::remove(dirs.sents);
    test::writeFile(dirs.sents, "in the way");
    // The mark is a prefix to the file name in the queue, so it lasts beyond the pass that set it.
    const Names waiting{std::string(kDeliveredPrefix) + "F1.txt"};
    auto linesStarting = [&](const std::string& start) {
        auto log = logOf();
        return std::count_if(log.begin(), log.end(),
                             [&](const auto& line) { return line.starts_with(start); });
    };
    const std::string notArchived =
        "Файл F1.txt отправлен, но не перемещен в " + dirs.sents.string() + " (";

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(run(2));
        EXPECT_EQ(ftp.calls.size(), 1u);
        EXPECT_EQ(email.calls.size(), 1u);
        EXPECT_EQ(namesIn(dirs.forFtp), waiting);
        EXPECT_EQ(namesIn(dirs.forEmail), waiting);
        // One line for each of the two queues in each pass: 2 after the first, 4 after the second.
        // The call counts stay at 1 meanwhile.
        EXPECT_EQ(linesStarting(notArchived), 2 * pass);
    }

    std::filesystem::remove(dirs.sents);
    std::filesystem::create_directory(dirs.sents);
    ASSERT_TRUE(run(2));
    EXPECT_EQ(ftp.calls.size(), 1u);
    EXPECT_EQ(email.calls.size(), 1u);
    EXPECT_EQ(test::readFile(dirs.sents / "F1.txt"), "report");
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    // Two marked copies but one line: the first to arrive takes the name F1.txt without the
    // prefix, and the other leaves its queue without a complaint.
    EXPECT_EQ(
        linesStarting("Файл F1.txt, отправленный ранее, перемещен в " + dirs.sents.string() + "."),
        1);
    EXPECT_EQ(linesStarting("Не удалось переместить файл"), 0);
}

TEST_F(SendCycleTest, ANewFileReplacesTheQueuedOneAndTheArchiveKeepsTheFirst) {
    test::writeFile(dirs.forFtp / "F1.txt", "older, undelivered");
    test::writeFile(dirs.sents / "F1.txt", "sent last month");
    test::writeFile(exportDir / "F1.txt", "newer");
    // The check runs during delivery because afterwards the queue is empty and the archive shows
    // the older file, so nothing on disk would tell which content was sent.
    ftp.duringDelivery = [&] { EXPECT_EQ(test::readFile(dirs.forFtp / "F1.txt"), "newer"); };

    ASSERT_TRUE(run(1));

    EXPECT_EQ(ftp.calls.size(), 1u);
    EXPECT_EQ(test::readFile(dirs.sents / "F1.txt"), "sent last month");
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    auto log = logOf();
    EXPECT_EQ(log[log.size() - 2], "Не удалось переместить файл F1.txt в " + dirs.sents.string());
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Файл F1.txt в " + dirs.forFtp.string() +
                            " заменен новым файлом с тем же именем, прежний не был отправлен."),
              log.end());
}

TEST_F(SendCycleTest, AFileLeavesTheExportFolderOnlyWhenEverySelectedQueueHoldsIt) {
    struct Case {
        int deliveryType;
        const char* blockedQueue;  // replaced by a plain file so that copies into it fail
        std::string status;
        Names emailQueue;
    };
    // In the first case ForEmail could take the file but must stay empty: a file that is queued
    // and also left in the export folder would be sent now and again after the next pass. Type 7
    // selects neither queue and blocks none, so the pass itself reports a reason.
    const Case cases[] = {
        {2,
         "ForFTP",
         "10:15:00 Не удалость переместить файл " + (program / "ForFTP" / "F1.txt").string(),
         {}},
        {0,
         "ForEmail",
         "10:15:00 Отправка файлов.\n10:15:00 Не удалость переместить файл " +
             (program / "ForEmail" / "F1.txt").string(),
         {}},
        // The FTP queue took its copy, the e-mail queue could not: the FTP copy goes again.
        {2,
         "ForEmail",
         "10:15:00 Отправка файлов.\n10:15:00 Не удалость переместить файл " +
             (program / "ForEmail" / "F1.txt").string(),
         {}},
        {7, "", "10:15:00 Отправка файлов.", {}},
    };
    emailChannel = nullptr;
    ftpChannel = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deliveryType);
        for (const auto& folder : {dirs.forEmail, dirs.forFtp}) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
        }
        if (*c.blockedQueue) {
            std::filesystem::remove(program / c.blockedQueue);
            test::writeFile(program / c.blockedQueue, "in the way");
        }
        test::writeFile(exportDir / "F1.txt", "x");

        auto status = run(c.deliveryType);

        ASSERT_TRUE(status);
        EXPECT_EQ(*status, c.status);
        EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
        // A failed copy is the queue's fault, not the pass's; no channel at all stops the pass.
        EXPECT_EQ(stopReason, c.blockedQueue[0] ? ""
                                                : "Способ отправки не выбран (TipUpload=7): новые "
                                                  "файлы остаются в папке выгрузки.");
        EXPECT_EQ(queueFailure.empty(), !*c.blockedQueue) << queueFailure;
        if (std::filesystem::is_directory(dirs.forFtp)) {
            EXPECT_TRUE(namesIn(dirs.forFtp).empty());
        }
        if (std::filesystem::is_directory(dirs.forEmail)) {
            EXPECT_EQ(namesIn(dirs.forEmail), c.emailQueue);
        }
        if (*c.blockedQueue) {
            auto log = logOf();
            EXPECT_NE(
                std::find_if(log.begin(), log.end(),
                             [&](const auto& line) {
                                 return line.starts_with("Не удалось поместить файл F1.txt в " +
                                                         (program / c.blockedQueue).string() +
                                                         ", он остается в папке выгрузки: ");
                             }),
                log.end());
            std::filesystem::remove(program / c.blockedQueue);
            std::filesystem::create_directory(program / c.blockedQueue);
        }
    }
}

TEST_F(SendCycleTest, AFileStillBeingWrittenWaitsForTheNextCycle) {
    test::writeFile(exportDir / "F1.txt", "done");
    test::writeFile(exportDir / "F2.txt", "first half");
    // The hook runs inside the wait of the pass, so F2.txt grows from 10 to 23 bytes between the
    // two looks at it, while F1.txt does not change.
    clock.onSleep = [&] { test::writeFile(exportDir / "F2.txt", "first half, second half"); };
    email.answer = false;

    ASSERT_TRUE(run(0, std::chrono::seconds(2)));

    // Two files but one sleep: the wait is shared, so it does not grow with the number of files.
    EXPECT_EQ(clock.sleeps, 1);
    EXPECT_EQ(clock.slept, std::chrono::seconds(2));
    EXPECT_EQ(namesIn(dirs.forEmail), Names{"F1.txt"});
    EXPECT_EQ(namesIn(exportDir), Names{"F2.txt"});
    auto log = logOf();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Файл F2.txt еще записывается, будет отправлен позже."),
        log.end());

    clock.onSleep = nullptr;
    // Nothing writes during this wait, so F2.txt is taken with its full content. F1.txt is still
    // queued from the first pass because the e-mail channel fails.
    ASSERT_TRUE(run(0, std::chrono::seconds(2)));
    EXPECT_EQ(namesIn(dirs.forEmail), (Names{"F1.txt", "F2.txt"}));
    EXPECT_EQ(test::readFile(dirs.forEmail / "F2.txt"), "first half, second half");
    EXPECT_TRUE(namesIn(exportDir).empty());
}

TEST_F(SendCycleTest, OnlyAFileStillBeingWrittenMeansNothingNew) {
    test::writeFile(exportDir / "F1.txt", "a");
    clock.onSleep = [&] { test::writeFile(exportDir / "F1.txt", "ab"); };

    auto status = run(0, std::chrono::seconds(2));

    ASSERT_TRUE(status);
    EXPECT_EQ(*status, "10:15:00 Файлы на отправку отсутствуют.");
    EXPECT_EQ(logOf(), (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                              "Файл F1.txt еще записывается, будет отправлен позже.",
                              "Новые файлы на отправку отсутствуют.",
                              "10:15:00 Отправка файлов завершена."}));
}

TEST_F(SendCycleTest, TheDaysLogGrowsUntilMidnight) {
    ASSERT_TRUE(run(0));
    clock.current.time = {11, 0, 0};
    ASSERT_TRUE(run(0));
    EXPECT_EQ(logOf(), (Lines{"--------------------------", "10:15:00 Отправка файлов.",
                              "Новые файлы на отправку отсутствуют.",
                              "10:15:00 Отправка файлов завершена.", "--------------------------",
                              "11:00:00 Отправка файлов.", "Новые файлы на отправку отсутствуют.",
                              "11:00:00 Отправка файлов завершена."}));
    // 26 dashes and the line end make 28 bytes: the file starts with the separator, with no byte
    // order mark before it, and the line ends in CR LF.
    EXPECT_EQ(test::readFile(dirs.logs / "2024_03_05.txt").substr(0, 28),
              "--------------------------\r\n");

    clock.current = {CivilDate{2024, 3, 6}, TimeOfDay{0, 0, 1}, 0};
    ASSERT_TRUE(run(0));
    EXPECT_EQ(logOf("2024_03_06").size(), 4u);
    EXPECT_EQ(logOf().size(), 8u);
}

// Whoever can write into the export folder swaps a chosen file for another after the listing and
// the settle check.
TEST_F(SendCycleTest, AFileSwappedAfterTheListingIsNotTakenAndThePassEnds) {
    test::writeFile(root / "other.txt", "not the file that was chosen");
    // copy_file refuses an existing target, so F1.txt must be gone when the swap runs. The new
    // file is an ordinary one, so its type gives nothing away; it is reported in the same words as
    // a file that is still growing.
    expectSwapNotTaken(
        [&] { std::filesystem::copy_file(root / "other.txt", exportDir / "F1.txt"); },
        "Файл F1.txt еще записывается, будет отправлен позже.");
}

TEST_F(SendCycleTest, ACopyLeftByACrashedRunIsNeitherSentNorKept) {
    // The prefix marks a copy that was not finished. ForFTP is a queue, so without the mark such a
    // half file would look like any other waiting for delivery.
    auto leftover = dirs.forFtp / (std::string(FileCopy::kTemporaryPrefix) + "a1b2c3");
    test::writeFile(leftover, "half a file");

    ASSERT_TRUE(run(1));

    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(ftp.calls.empty());
}

TEST_F(SendCycleTest, WhenTheDayCannotBeRecordedNothingNewIsTakenAndTheQueueStillGoes) {
    // A folder in the place of data.ini cannot be written as a file, so recording the day fails
    // for root as well.
    std::filesystem::create_directory(program / "data.ini");
    test::writeFile(exportDir / "F1.txt", "new");
    test::writeFile(dirs.forEmail / "E1.txt", "queued");

    auto status = run(0);

    ASSERT_TRUE(status);
    EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
    ASSERT_EQ(email.calls.size(), 1u);
    EXPECT_EQ(email.calls[0], std::vector<std::filesystem::path>{dirs.forEmail / "E1.txt"});
    EXPECT_EQ(namesIn(dirs.sents), Names{"E1.txt"});
    auto log = logOf();
    ASSERT_GE(log.size(), 4u);
    // Index 2 follows the separator and the opening line, so new files are ruled out before the
    // log says anything about the queue.
    EXPECT_TRUE(log[2].starts_with("Новые файлы не берутся: не удается записать дату отправки"))
        << log[2];
    EXPECT_NE(log[2].find("data.ini"), std::string::npos);
    EXPECT_EQ(stopReason, log[2]);
    EXPECT_EQ(log.back(), "10:15:00 Отправка файлов завершена.");
}

TEST_F(SendCycleTest, TheExportFolderCannotBeTheProgramsOwn) {
    // Ferrybox, F0.txt and F9.txt all begin with F, so each would be taken if its folder were
    // accepted as the export folder.
    test::writeFile(program / "Ferrybox", "the program itself");
    test::writeFile(dirs.sents / "F0.txt", "archived");
    test::writeFile(root / "F9.txt", "beside the program folder");
    // The program folder itself, a folder the program keeps in it, the folder that contains it,
    // and a path with a dot in the middle that a plain comparison of text would let through.
    const std::filesystem::path cases[] = {program, dirs.sents, root.path(),
                                           program / "." / "Logs"};
    for (const auto& dir : cases) {
        SCOPED_TRACE(dir);
        // An F1.txt archived by the case before would add a line about a failed move and shift the
        // refusal away from its place.
        std::filesystem::remove(dirs.sents / "F1.txt");
        test::writeFile(dirs.forFtp / "F1.txt", "queued");
        exportDir = dir;

        auto status = run(1);

        ASSERT_TRUE(status);
        EXPECT_TRUE(std::filesystem::exists(program / "Ferrybox"));
        EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F0.txt"));
        EXPECT_TRUE(std::filesystem::exists(root / "F9.txt"));
        auto log = logOf();
        // Three lines follow the refusal: files are waiting for FTP, the file being sent, and the
        // end of the pass.
        const auto& refusal = log[log.size() - 4];
        EXPECT_TRUE(refusal.starts_with("Директория " + dir.string() + " ")) << refusal;
        EXPECT_TRUE(refusal.ends_with(": файлы из нее не берутся.")) << refusal;
        EXPECT_EQ(stopReason, refusal);
        // What is already queued still goes.
        EXPECT_EQ(log.back(), "10:15:00 Отправка файлов завершена.");
        EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    }
    EXPECT_EQ(ftp.calls.size(), std::size(cases));

    // A folder of the user's own inside the program folder is an export folder like any other.
    exportDir = program / "Export";
    std::filesystem::create_directory(exportDir);
    test::writeFile(exportDir / "F5.txt", "new");
    ASSERT_TRUE(run(1));
    EXPECT_EQ(stopReason, "");
    EXPECT_EQ(namesIn(dirs.sents), (Names{"F0.txt", "F1.txt", "F5.txt"}));
}

TEST_F(SendCycleTest, AFileTheChannelHeldBackStaysQueuedAndTheRestIsArchived) {
    for (const auto* name : {"F1.txt", "F2.txt", "F3.txt"})
        test::writeFile(dirs.forFtp / name, name);
    // The channel succeeds as a whole but names F2.txt as not sent. Archiving it with the others
    // would end its chance of being sent by a later pass.
    ftp.holdsBack = {PathText::fromText("F2.txt").native()};

    ASSERT_TRUE(run(1));

    EXPECT_EQ(namesIn(dirs.forFtp), (Names{"F2.txt"}));
    EXPECT_EQ(namesIn(dirs.sents), (Names{"F1.txt", "F3.txt"}));
}

}  // namespace
}  // namespace ferrybox
