// Permission bits, the immutable flag, symbolic links, FIFOs, inode numbers and names only a
// POSIX file system holds (a line break, invalid UTF-8) in the export folder and the queues.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "support/immutable_flag.h"
#include "support/temp_dir.h"
#include "transfer/send_cycle_fixture.h"

namespace ferrybox {
namespace {

using test::Lines;
using test::Names;
using test::namesIn;
using test::SendCycleTest;

// The file is copied into the e-mail queue, but the system refuses to take it out of the export
// folder, so it stands in both places. The second pass must count it as new once more instead of
// reporting an empty folder.
TEST_F(SendCycleTest, AFileThatCannotBeDeletedIsTakenAgainNextTime) {
    test::writeFile(exportDir / "F1.txt", "held");
    // Permission bits do not hold root back, so root needs the immutable flag on the file itself.
    // For another user a folder without write permission is enough, since deleting or renaming an
    // entry changes the folder and not the file.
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

    // Undoes both ways of blocking, whichever was used, because the file cannot be deleted while
    // either holds.
    test::setImmutable(exportDir / "F1.txt", false);
    ::chmod(exportDir.c_str(), 0755);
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
    // The log is read as raw bytes because it is not UTF-8. What it cannot show becomes a question
    // mark: the two invalid bytes turn into two, the line break into one, so an entry keeps to one
    // line.
    std::string onDisk = test::readFile(dirs.logs / "2024_03_05.txt");
    std::string queued = dirs.forFtp.string() + "/";
    EXPECT_NE(onDisk.find(queued + "F??.dbf\r\n"), std::string::npos);
    EXPECT_NE(onDisk.find(queued + "F?line.txt\r\n"), std::string::npos);
    // The five letters of отчет come out as one byte each, their Windows-1251 codes.
    EXPECT_NE(onDisk.find(queued + "F\xee\xf2\xf7\xe5\xf2.dbf\r\n"), std::string::npos);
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
        // A single link means the queue holds a file of its own. Had the export entry just been
        // renamed into the queue, the count would be 2, and a later write to elsewhere.txt would
        // change what is sent.
        EXPECT_EQ(std::filesystem::hard_link_count(dirs.forFtp / "F1.txt"), 1u);
        EXPECT_EQ(test::readFile(root / "elsewhere.txt"), "shared");
        auto log = logOf();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "Файл F2.txt является символической ссылкой и не берется, он "
                            "остается в папке выгрузки."),
                  log.end());
        // The next round needs the link back in the export folder and the name free in the queue.
        // Removing a file that is not there is no error.
        std::filesystem::remove(dirs.forFtp / "F1.txt");
        std::filesystem::remove(dirs.forEmail / "F1.txt");
        std::filesystem::create_hard_link(root / "elsewhere.txt", exportDir / "F1.txt");
    }
}

// Whoever can write into the export folder swaps a chosen file for a link to a file of this
// user's, or a pipe, after the listing and the settle check.
TEST_F(SendCycleTest, AFileSwappedForALinkOrAPipeAfterTheListingIsNotTaken) {
    test::writeFile(root / "secret.txt", "outside the export folder");
    auto swapped = exportDir / "F1.txt";
    // Neither create_symlink nor mkfifo replaces an existing name, so F1.txt has to be gone from
    // the folder when the swap runs.
    expectSwapNotTaken([&] { std::filesystem::create_symlink(root / "secret.txt", swapped); },
                       "Файл F1.txt является символической ссылкой и не берется, он остается в "
                       "папке выгрузки.");
    expectSwapNotTaken([&] { ASSERT_EQ(::mkfifo(swapped.c_str(), 0666), 0); },
                       "Файл F1.txt не является обычным файлом и не берется, он остается в папке "
                       "выгрузки.");
    EXPECT_EQ(test::readFile(root / "secret.txt"), "outside the export folder");
}

TEST_F(SendCycleTest, OneFileThatCannotGoNeverHoldsBackItsQueue) {
    test::writeFile(dirs.forFtp / "F1.txt", "fine");
    test::writeFile(dirs.forFtp / "F2\nline.txt", "a name FTP cannot speak");
    // The link points at nothing. The log must still call it a symbolic link, which takes a look
    // at the link itself: following it would end in a missing file.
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
            // Both passes write to the same day's log, so a file skipped once in each pass is
            // counted 1 after the first and 2 after the second.
            EXPECT_EQ(std::count(log.begin(), log.end(), skipped), pass) << skipped;
        }
    }
    // One call over two passes: the first sends F1.txt, and the second finds just the two files
    // that cannot go and makes no further delivery.
    ASSERT_EQ(ftp.calls.size(), 1u);
    EXPECT_EQ(ftp.calls[0], std::vector<std::filesystem::path>{dirs.forFtp / "F1.txt"});
    ASSERT_EQ(email.calls.size(), 1u);
    EXPECT_EQ(namesIn(dirs.forFtp), (Names{"F2\nline.txt", "F3.txt"}));
    EXPECT_TRUE(namesIn(dirs.forEmail).empty());
    EXPECT_EQ(namesIn(dirs.sents), (Names{"F1.txt", "F2\nline.txt"}));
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

    // Renaming needs no right to read the file, so F1.txt staying here shows that the pass does
    // more than move it by name.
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
    // A rename within a file system keeps the inode number and a copy gets a new one. So the
    // e-mail queue received the export file itself and FTP the copy, which has to be made first,
    // while the source is still in place.
    EXPECT_EQ(inEmail.st_ino, before.st_ino);
    EXPECT_NE(inFtp.st_ino, before.st_ino);
    EXPECT_EQ(test::readFile(dirs.forFtp / "F1.txt"), "report");
    EXPECT_TRUE(namesIn(exportDir).empty());
}

}  // namespace
}  // namespace ferrybox
