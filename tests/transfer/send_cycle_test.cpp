#include "transfer/send_cycle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/file_copy.h"
#include "platform/text_file.h"
#include "settings/settings_store.h"
#include "support/folder_names.h"
#include "support/immutable_flag.h"
#include "support/temp_dir.h"
#include "transfer/collect_files.h"
#include "transfer/fake_clock.h"
#include "transfer/test_channel.h"

namespace ferrybox {
namespace {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

using test::namesIn;

class SendCycleTest : public ::testing::Test {
protected:
    SendCycleTest() : store(program / "data.ini") {
        for (const auto& folder :
             {program, dirs.logs, dirs.sents, dirs.forEmail, dirs.forFtp, exportDir}) {
            std::filesystem::create_directory(folder);
        }
    }

    std::expected<std::string, TransferError> run(int deliveryType,
                                                  std::chrono::milliseconds settle = {}) {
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
        stopReason = cycle.stopReason();
        queueFailure = cycle.queueFailure();
        return status;
    }

    Lines logOf(const std::string& day = "2024_03_05") const {
        return *TextFile::readLines(dirs.logs / (day + ".txt"));
    }

    std::string sendRecord() const {
        auto path = program / "data.ini";
        return std::filesystem::exists(path) ? test::readFile(path) : std::string{};
    }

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
    EXPECT_FALSE(std::filesystem::exists(program / "data.ini"));
    EXPECT_TRUE(email.calls.empty());
    EXPECT_TRUE(ftp.calls.empty());
}

TEST_F(SendCycleTest, AMissingExportFolderLeavesTheQueuesAlone) {
    auto missing = root / "Export";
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
        email.deliveredOneByOne = 2;
        Names archivedDuringDelivery;
        email.duringDelivery = [&] { archivedDuringDelivery = namesIn(dirs.sents); };

        ASSERT_TRUE(run(0));

        // The channel's list is in listing order; its first two went as parts.
        Names given;
        for (const auto& path : email.calls.back()) given.push_back(path.filename().string());
        Names parts{given[0], given[1]};
        std::ranges::sort(parts);
        EXPECT_EQ(archivedDuringDelivery, parts);
        EXPECT_EQ(namesIn(dirs.forEmail), delivers ? Names{} : Names{given[2]});
        EXPECT_EQ(namesIn(dirs.sents), delivers ? (Names{"F1.txt", "F2.txt", "F3.txt"}) : parts);
        for (const auto& line : logOf()) EXPECT_FALSE(line.starts_with("Не удалось")) << line;
    }
}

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
    EXPECT_NE(sendRecord().find("Now=05.03.2024"), std::string::npos);
}

// The archive cannot take a delivered file (a full disk, no permission, an I/O error): the
// file waits in its queue marked as delivered, and a pass that finds room archives it without
// sending it again.
TEST_F(SendCycleTest, ADeliveredFileTheArchiveCannotTakeWaitsAndIsNotSentAgain) {
    test::writeFile(exportDir / "F1.txt", "report");
    std::filesystem::remove(dirs.sents);
    test::writeFile(dirs.sents, "in the way");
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
    EXPECT_EQ(
        linesStarting("Файл F1.txt, отправленный ранее, перемещен в " + dirs.sents.string() + "."),
        1);
    EXPECT_EQ(linesStarting("Не удалось переместить файл"), 0);
}

TEST_F(SendCycleTest, ANewFileReplacesTheQueuedOneAndTheArchiveKeepsTheFirst) {
    test::writeFile(dirs.forFtp / "F1.txt", "older, undelivered");
    test::writeFile(dirs.sents / "F1.txt", "sent last month");
    test::writeFile(exportDir / "F1.txt", "newer");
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

TEST_F(SendCycleTest, AFileThatCannotBeDeletedIsTakenAgainNextTime) {
    test::writeFile(exportDir / "F1.txt", "held");
    if (::geteuid() == 0) {
        if (!test::setImmutable(exportDir / "F1.txt", true))
            GTEST_SKIP() << "no immutable flag here";
    } else {
        ::chmod(exportDir.c_str(), 0555);
    }
    email.answer = false;

    ASSERT_TRUE(run(0));
    EXPECT_EQ(namesIn(dirs.forEmail), Names{"F1.txt"});
    EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
    ASSERT_TRUE(run(0));
    auto log = logOf();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Новые файлы на отправку отсутствуют."), 0);

    test::setImmutable(exportDir / "F1.txt", false);
    ::chmod(exportDir.c_str(), 0755);
}

TEST_F(SendCycleTest, AFileStillBeingWrittenWaitsForTheNextCycle) {
    test::writeFile(exportDir / "F1.txt", "done");
    test::writeFile(exportDir / "F2.txt", "first half");
    clock.onSleep = [&] { test::writeFile(exportDir / "F2.txt", "first half, second half"); };
    email.answer = false;

    ASSERT_TRUE(run(0, std::chrono::seconds(2)));

    EXPECT_EQ(clock.sleeps, 1);
    EXPECT_EQ(clock.slept, std::chrono::seconds(2));
    EXPECT_EQ(namesIn(dirs.forEmail), Names{"F1.txt"});
    EXPECT_EQ(namesIn(exportDir), Names{"F2.txt"});
    auto log = logOf();
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Файл F2.txt еще записывается, будет отправлен позже."),
        log.end());

    clock.onSleep = nullptr;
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

TEST_F(SendCycleTest, StrangeNamesAreNeitherLostNorSplitAcrossLines) {
    const std::string names[] = {"F with space.txt", "F\"quoted\".txt", "F\xff\xfe.dbf",
                                 "F\nline.txt", "Fотчет.dbf"};
    for (const auto& name : names) test::writeFile(exportDir / name, name);
    test::writeFile(exportDir / ".Fhidden", "not a transfer file");

    ASSERT_TRUE(run(2));

    EXPECT_EQ(namesIn(exportDir), Names{".Fhidden"});
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(dirs.sents / name));
        EXPECT_EQ(test::readFile(dirs.sents / name), name);
    }
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    EXPECT_TRUE(namesIn(dirs.forFtp).empty());
    std::string onDisk = test::readFile(dirs.logs / "2024_03_05.txt");
    std::string queued = dirs.forFtp.string() + "/";
    EXPECT_NE(onDisk.find(queued + "F??.dbf\r\n"), std::string::npos);
    EXPECT_NE(onDisk.find(queued + "F?line.txt\r\n"), std::string::npos);
    EXPECT_NE(onDisk.find(queued + "F\xee\xf2\xf7\xe5\xf2.dbf\r\n"), std::string::npos);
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
    EXPECT_EQ(test::readFile(dirs.logs / "2024_03_05.txt").substr(0, 28),
              "--------------------------\r\n");

    clock.current = {CivilDate{2024, 3, 6}, TimeOfDay{0, 0, 1}, 0};
    ASSERT_TRUE(run(0));
    EXPECT_EQ(logOf("2024_03_06").size(), 4u);
    EXPECT_EQ(logOf().size(), 8u);
}

TEST_F(SendCycleTest, AHardLinkIsQueuedByItsContentAndASymbolicLinkStays) {
    test::writeFile(root / "elsewhere.txt", "shared");
    std::filesystem::create_hard_link(root / "elsewhere.txt", exportDir / "F1.txt");
    test::writeFile(root / "target.txt", "outside the export folder");
    std::filesystem::create_symlink(root / "target.txt", exportDir / "F2.txt");
    ftpChannel = nullptr;

    for (int deliveryType : {1, 2}) {
        SCOPED_TRACE(deliveryType);
        ASSERT_TRUE(run(deliveryType));

        EXPECT_EQ(namesIn(exportDir), Names{"F2.txt"});
        EXPECT_TRUE(std::filesystem::is_symlink(exportDir / "F2.txt"));
        EXPECT_EQ(namesIn(dirs.forFtp), Names{"F1.txt"});
        EXPECT_EQ(test::readFile(dirs.forFtp / "F1.txt"), "shared");
        EXPECT_EQ(std::filesystem::hard_link_count(dirs.forFtp / "F1.txt"), 1u);
        EXPECT_EQ(test::readFile(root / "elsewhere.txt"), "shared");
        auto log = logOf();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "Файл F2.txt является символической ссылкой и не берется, он "
                            "остается в папке выгрузки."),
                  log.end());
        std::filesystem::remove(dirs.forFtp / "F1.txt");
        std::filesystem::remove(dirs.forEmail / "F1.txt");
        std::filesystem::create_hard_link(root / "elsewhere.txt", exportDir / "F1.txt");
    }
}

// Whoever can write into the export folder swaps a chosen file for a link to a file of this
// user's, a pipe, or another file, after the listing and the settle check.
TEST_F(SendCycleTest, AFileSwappedAfterTheListingIsNotTakenAndThePassEnds) {
    test::writeFile(root / "secret.txt", "outside the export folder");
    test::writeFile(root / "other.txt", "not the file that was chosen");
    auto swapped = exportDir / "F1.txt";
    struct Case {
        const char* swap;
        std::function<void()> putInPlace;
        std::string logLine;
    };
    const Case cases[] = {
        {"link", [&] { std::filesystem::create_symlink(root / "secret.txt", swapped); },
         "Файл F1.txt является символической ссылкой и не берется, он остается в папке "
         "выгрузки."},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(swapped.c_str(), 0666), 0); },
         "Файл F1.txt не является обычным файлом и не берется, он остается в папке выгрузки."},
        {"other file", [&] { std::filesystem::copy_file(root / "other.txt", swapped); },
         "Файл F1.txt еще записывается, будет отправлен позже."},
    };
    for (const auto& c : cases) {
        for (int deliveryType : {1, 0, 2}) {
            SCOPED_TRACE(std::string(c.swap) + ", type " + std::to_string(deliveryType));
            std::filesystem::remove(dirs.logs / "2024_03_05.txt");
            test::writeFile(swapped, "chosen");
            test::writeFile(exportDir / "F2.txt", "taken");
            beforeOpening = [&] {
                std::filesystem::remove(swapped);
                c.putInPlace();
            };

            ASSERT_TRUE(run(deliveryType));

            auto log = logOf();
            EXPECT_NE(std::find(log.begin(), log.end(), c.logLine), log.end());
            EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
            // Only the file that was not swapped reached a queue, and went on to the archive.
            EXPECT_TRUE(namesIn(dirs.forFtp).empty());
            EXPECT_TRUE(namesIn(dirs.forEmail).empty());
            EXPECT_EQ(namesIn(dirs.sents), Names{"F2.txt"});
            EXPECT_EQ(test::readFile(dirs.sents / "F2.txt"), "taken");
            EXPECT_EQ(test::readFile(root / "secret.txt"), "outside the export folder");
            std::filesystem::remove(dirs.sents / "F2.txt");
            std::filesystem::remove(swapped);
        }
    }
}

TEST_F(SendCycleTest, ACopyLeftByACrashedRunIsNeitherSentNorKept) {
    auto leftover = dirs.forFtp / (std::string(FileCopy::kTemporaryPrefix) + "a1b2c3");
    test::writeFile(leftover, "half a file");

    ASSERT_TRUE(run(1));

    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(ftp.calls.empty());
}

TEST_F(SendCycleTest, WhenTheDayCannotBeRecordedNothingNewIsTakenAndTheQueueStillGoes) {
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
    EXPECT_TRUE(log[2].starts_with("Новые файлы не берутся: не удается записать дату отправки"))
        << log[2];
    EXPECT_NE(log[2].find("data.ini"), std::string::npos);
    EXPECT_EQ(stopReason, log[2]);
    EXPECT_EQ(log.back(), "10:15:00 Отправка файлов завершена.");
}

TEST_F(SendCycleTest, TheExportFolderCannotBeTheProgramsOwn) {
    test::writeFile(program / "Ferrybox", "the program itself");
    test::writeFile(dirs.sents / "F0.txt", "archived");
    test::writeFile(root / "F9.txt", "beside the program folder");
    const std::filesystem::path cases[] = {program, dirs.sents, root.path(),
                                           program / "." / "Logs"};
    for (const auto& dir : cases) {
        SCOPED_TRACE(dir);
        std::filesystem::remove(dirs.sents / "F1.txt");
        test::writeFile(dirs.forFtp / "F1.txt", "queued");
        exportDir = dir;

        auto status = run(1);

        ASSERT_TRUE(status);
        EXPECT_TRUE(std::filesystem::exists(program / "Ferrybox"));
        EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F0.txt"));
        EXPECT_TRUE(std::filesystem::exists(root / "F9.txt"));
        auto log = logOf();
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

TEST_F(SendCycleTest, OneFileThatCannotGoNeverHoldsBackItsQueue) {
    test::writeFile(dirs.forFtp / "F1.txt", "fine");
    test::writeFile(dirs.forFtp / "F2\nline.txt", "a name FTP cannot speak");
    std::filesystem::create_symlink(root / "nowhere", dirs.forFtp / "F3.txt");
    test::writeFile(dirs.forEmail / "F2\nline.txt", "a name e-mail encodes");
    ftp.refusesLineBreaks = true;

    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(run(2));
        auto log = logOf();
        for (const auto& skipped : {"refused " + (dirs.forFtp / "F2?line.txt").string(),
                                    "Файл " + (dirs.forFtp / "F3.txt").string() +
                                        " является символической ссылкой и не отправляется."}) {
            EXPECT_EQ(std::count(log.begin(), log.end(), skipped), pass) << skipped;
        }
    }
    ASSERT_EQ(ftp.calls.size(), 1u);
    EXPECT_EQ(ftp.calls[0], std::vector<std::filesystem::path>{dirs.forFtp / "F1.txt"});
    ASSERT_EQ(email.calls.size(), 1u);
    EXPECT_EQ(namesIn(dirs.forFtp), (Names{"F2\nline.txt", "F3.txt"}));
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    EXPECT_EQ(namesIn(dirs.sents), (Names{"F1.txt", "F2\nline.txt"}));
}

TEST_F(SendCycleTest, AFileTheChannelHeldBackStaysQueuedAndTheRestIsArchived) {
    for (const auto* name : {"F1.txt", "F2.txt", "F3.txt"})
        test::writeFile(dirs.forFtp / name, name);
    ftp.holdsBack = {"F2.txt"};

    ASSERT_TRUE(run(1));

    EXPECT_EQ(namesIn(dirs.forFtp), (Names{"F2.txt"}));
    EXPECT_EQ(namesIn(dirs.sents), (Names{"F1.txt", "F3.txt"}));
}

TEST_F(SendCycleTest, AnUnreadableFileIsNeitherTakenNorSent) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file; the real executable is run as "
                        "another user for this in BinaryTest";
    test::writeFile(exportDir / "F1.txt", "locked");
    test::writeFile(dirs.forFtp / "F2.txt", "locked in the queue");
    test::writeFile(dirs.forFtp / "F3.txt", "fine");
    ::chmod((exportDir / "F1.txt").c_str(), 0);
    ::chmod((dirs.forFtp / "F2.txt").c_str(), 0);

    ASSERT_TRUE(run(1));

    EXPECT_EQ(namesIn(exportDir), Names{"F1.txt"});
    EXPECT_EQ(namesIn(dirs.forFtp), Names{"F2.txt"});
    EXPECT_EQ(ftp.calls.at(0), std::vector<std::filesystem::path>{dirs.forFtp / "F3.txt"});
    auto log = logOf();
    auto mentions = [&](const std::string& text) {
        return std::any_of(log.begin(), log.end(),
                           [&](const auto& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("Не удалось поместить файл F1.txt в " + dirs.forFtp.string()));
    EXPECT_TRUE(mentions("Файл " + (dirs.forFtp / "F2.txt").string() + " не удается прочитать"));
}

TEST_F(SendCycleTest, BothQueuesGetTheFileFromOneCopyAndOneRename) {
    test::writeFile(exportDir / "F1.txt", "report");
    struct stat before {};
    ASSERT_EQ(::stat((exportDir / "F1.txt").c_str(), &before), 0);
    email.answer = false;
    ftp.answer = false;

    ASSERT_TRUE(run(2));

    struct stat inEmail {};
    struct stat inFtp {};
    ASSERT_EQ(::stat((dirs.forEmail / "F1.txt").c_str(), &inEmail), 0);
    ASSERT_EQ(::stat((dirs.forFtp / "F1.txt").c_str(), &inFtp), 0);
    EXPECT_EQ(inEmail.st_ino, before.st_ino);
    EXPECT_NE(inFtp.st_ino, before.st_ino);
    EXPECT_EQ(test::readFile(dirs.forFtp / "F1.txt"), "report");
    EXPECT_TRUE(namesIn(exportDir).empty());
}

}  // namespace
}  // namespace ferrybox
