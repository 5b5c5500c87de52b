/*
 * Runs the platform layer against the real Windows API and file system instead of fakes. Most
 * tests work in a TempDir of their own, and many use Cyrillic names, turned into paths by
 * PathText, so that a detour through the ANSI code page makes them fail. Two different executables
 * appear: ProgramFolder::executablePath() is the running test program, while FERRYBOX_BINARY is
 * the built program, whose version resource and checksum the last two tests read.
 */
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <imagehlp.h>

#include <cwctype>
#include <string>

#include "build_config.h"
#include "platform/append_file.h"
#include "platform/atomic_file.h"
#include "platform/default_export_folder.h"
#include "platform/file_lock.h"
#include "platform/file_move.h"
#include "platform/file_read_check.h"
#include "platform/named_mutex.h"
#include "platform/owner_only_folder.h"
#include "platform/path_text.h"
#include "platform/program_folder.h"
#include "platform/shell_folders.h"
#include "platform/short_path.h"
#include "platform/shortcut_file.h"
#include "platform/text_file.h"
#include "platform/version_resource.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A Cyrillic folder name that the ANSI code page of a Western machine cannot hold.
const std::string kCyrillicFolder = "Отправка файлов";

TEST(WindowsNamedMutex, TheSecondCreatorIsNotFirst) {
    // A name of this test's own, so that a running ferrybox is not disturbed.
    std::string name =
        "ferrybox-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    EXPECT_TRUE(NamedMutex::createFirst(name));
    // Windows drops a named mutex when its last handle closes, so this holds only if the first
    // call leaves its handle open. Both calls come from one process, so the answer has to depend
    // on the name existing, not on who owns the mutex.
    EXPECT_FALSE(NamedMutex::createFirst(name));
}

TEST(WindowsShortcut, ALinkNamesTheExecutableAndIsRemoved) {
    TempDir dir;
    auto exe = ProgramFolder::executablePath();
    auto link = dir / PathText::fromText(kCyrillicFolder + std::string(ShortcutFile::kFileEnding));
    // Checked before creating, so that the later exists() can only be true because of create().
    ASSERT_FALSE(ShortcutFile::exists(link));
    ASSERT_TRUE(ShortcutFile::create(link, exe));
    EXPECT_TRUE(ShortcutFile::exists(link));
    EXPECT_EQ(ShortcutFile::targetOf(link), exe);
    EXPECT_TRUE(ShortcutFile::remove(link));
    EXPECT_FALSE(ShortcutFile::exists(link));
}

TEST(WindowsShortPath, AFolderWithBlanksGetsAFormWithout) {
    TempDir dir;
    auto folder = dir / "Program folder with blanks";
    std::filesystem::create_directory(folder);
    auto shortForm = PathText::of(ShortPath::of(folder));
    // The search starts at the length of the temporary folder's path, so a blank in the user's own
    // temp path does not fail the test.
    EXPECT_EQ(shortForm.find(' ', PathText::of(dir.path()).size()), std::string::npos) << shortForm;
    // A form without blanks is of use only if it still leads to the same place, so it is resolved
    // once more.
    EXPECT_TRUE(std::filesystem::is_directory(PathText::fromText(shortForm)));
    // A path that does not exist comes back as it was.
    EXPECT_EQ(ShortPath::of(dir / "missing folder"), dir / "missing folder");
}

TEST(WindowsFiles, CyrillicNamesSurviveEveryOperation) {
    TempDir dir;
    auto folder = dir / PathText::fromText(kCyrillicFolder);
    std::filesystem::create_directory(folder);
    auto file = folder / PathText::fromText("Журнал.txt");
    ASSERT_TRUE(TextFile::writeLines(file, {"Файл на отправку", "второй"}).has_value());
    // The content stays Windows-1251 with CR LF; only the name is UTF-16.
    EXPECT_EQ(readFile(file),
              "\xD4\xE0\xE9\xEB \xED\xE0 \xEE\xF2\xEF\xF0\xE0\xE2\xEA\xF3\r\n"
              "\xE2\xF2\xEE\xF0\xEE\xE9\r\n");
    // Reading undoes both steps of writing: the text comes back in the encoding of this source,
    // and the line ends are gone from each line.
    auto lines = TextFile::readLines(file);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->at(1), "второй");
    EXPECT_EQ(PathText::of(file.filename()), "Журнал.txt");

    auto archived = folder / PathText::fromText("Архив.txt");
    ASSERT_TRUE(FileMove::moveNoReplace(file, archived).has_value());
    // The move took the file away, so a second one is written under the old name to collide with
    // the archived one.
    writeFile(file, "new");
    // The first file of a name that reaches the archive stays there.
    EXPECT_FALSE(FileMove::moveNoReplace(file, archived).has_value());
    // A refused move must leave its source in place, or the newer content would be lost.
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(FileMove::renameReplacing(file, archived).has_value());
    EXPECT_EQ(readFile(archived), "new");
}

TEST(WindowsFiles, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    TempDir dir;
    auto target = dir / "data.ini";
    ASSERT_TRUE(AtomicFile::write(target, "one").has_value());
    // The first write creates the target and the second meets an existing one, so both paths are
    // covered, the second also with owner-only access.
    ASSERT_TRUE(AtomicFile::write(target, "two", AtomicFile::NewFileMode::OwnerOnly).has_value());
    EXPECT_EQ(readFile(target), "two");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // Only data.ini may remain; a leftover temporary file would make the count 2.
    EXPECT_EQ(entries, 1);
}

TEST(WindowsFiles, ALockHeldKeepsOthersOutUntilReleased) {
    TempDir dir;
    auto lockFile = dir / "data.ini.lock";
    auto first = FileLock::acquire(lockFile, FileLock::Wait::DontBlock);
    ASSERT_TRUE(first.has_value());
    // DontBlock matters here: a waiting call would hang, since the same thread holds the first
    // lock. It also means the lock must exclude a second opening within one process, not only
    // other processes.
    auto second = FileLock::acquire(lockFile, FileLock::Wait::DontBlock);
    ASSERT_FALSE(second.has_value());
    // The kind tells a lock in use from a failure to open the file.
    EXPECT_EQ(second.error().kind, PlatformError::Kind::HeldByAnother) << second.error().message;
    { auto released = std::move(*first); }
    // The lock was moved into a local whose block has ended, which releases it although the
    // variable first is still in scope.
    EXPECT_TRUE(FileLock::acquire(lockFile, FileLock::Wait::DontBlock).has_value());
}

TEST(WindowsFiles, AnAppendFileGrowsAcrossOpeningsAndShowsItsTail) {
    TempDir dir;
    auto log = dir / PathText::fromText(kCyrillicFolder + ".log");
    {
        auto file = AppendFile::open(log);
        ASSERT_TRUE(file) << file.error().message;
        // A file just created has an empty tail, which is a value and not an error.
        EXPECT_EQ(file->tail(10).value(), "");
        ASSERT_TRUE(file->append("first\r\n"));
    }
    auto file = AppendFile::open(log);
    ASSERT_TRUE(file);
    // The earlier block wrote "first\r\n", 7 bytes, and opening again must not truncate them. The
    // last 3 are "t\r\n".
    EXPECT_EQ(file->tail(3).value(), "t\r\n");
    ASSERT_TRUE(file->append("second\r\n"));
    // Asking for more than there is gives the whole file: 7 and 8 bytes make 15, fewer than 100.
    EXPECT_EQ(file->tail(100).value(), "first\r\nsecond\r\n");
    EXPECT_EQ(readFile(log), "first\r\nsecond\r\n");
    EXPECT_FALSE(AppendFile::open(dir / "missing folder" / "a.log"));
}

TEST(WindowsFiles, OnlyAnExistingPlainFilePassesTheReadCheck) {
    TempDir dir;
    auto file = dir / PathText::fromText(kCyrillicFolder + ".txt");
    writeFile(file, "x");
    EXPECT_TRUE(FileReadCheck::regularAndReadable(file));
    // A folder exists too, but is not a regular file.
    EXPECT_FALSE(FileReadCheck::regularAndReadable(dir.path()));
    EXPECT_FALSE(FileReadCheck::regularAndReadable(dir / "missing.txt"));
}

TEST(WindowsFolders, AFolderIsMadeOnceAndAFileInItsPlaceIsAnError) {
    TempDir dir;
    auto folder = dir / PathText::fromText(kCyrillicFolder);
    ASSERT_TRUE(OwnerOnlyFolder::make(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Making a folder that is already there counts as success, so callers need not check first.
    EXPECT_TRUE(OwnerOnlyFolder::make(folder));
    writeFile(dir / "taken", "x");
    EXPECT_FALSE(OwnerOnlyFolder::make(dir / "taken"));
    // One level only, as on Linux.
    EXPECT_FALSE(OwnerOnlyFolder::make(dir / "a" / "b"));
}

TEST(WindowsFolders, ACopyUnderProgramFilesKeepsItsFilesInTheUsersLocalAppData) {
    auto programFiles = Environment::system().get("ProgramFiles");
    ASSERT_TRUE(programFiles.has_value());
    auto installed = PathText::fromText(*programFiles) / L"ferrybox" / L"ferrybox.exe";
    // Windows compares names without regard to case.
    auto lowerCase = PathText::fromText(*programFiles);
    auto lowered = lowerCase.native();
    for (auto& character : lowered) character = static_cast<wchar_t>(::towlower(character));
    auto installedLowerCase = std::filesystem::path(lowered) / L"ferrybox" / L"ferrybox.exe";
    // A fixed environment holds only what is listed, so a FERRYBOX_HOME set on the machine cannot
    // change the result.
    auto local = Environment::fixed({{"LOCALAPPDATA", "C:\\Users\\Иванов\\AppData\\Local"}});
    auto perUser = PathText::fromText("C:\\Users\\Иванов\\AppData\\Local\\ferrybox");

    EXPECT_TRUE(ProgramFolder::isInstalledCopy(installed));
    EXPECT_TRUE(ProgramFolder::isInstalledCopy(installedLowerCase));
    EXPECT_EQ(ProgramFolder::choose(installed, local), perUser);
    // FERRYBOX_HOME is used as it stands, with no ferrybox folder added, and is enough without
    // LOCALAPPDATA.
    EXPECT_EQ(ProgramFolder::choose(installed, Environment::fixed({{"FERRYBOX_HOME", "C:\\data"}})),
              std::filesystem::path(L"C:\\data"));
    // A folder of the user's own, even one whose name starts like Program Files, is portable.
    auto exe = ProgramFolder::executablePath();
    EXPECT_FALSE(ProgramFolder::isInstalledCopy(exe));
    // A portable copy keeps its files beside the executable even though LOCALAPPDATA is set. This
    // needs the test program itself to run from outside Program Files.
    EXPECT_EQ(ProgramFolder::choose(exe, local), exe.parent_path());
    // With "C:\Program Files" this gives "C:\Program Files (old)", which a plain comparison of
    // leading characters would accept; whole folder names have to match. The folder is really
    // created beside Program Files, so the test needs the right to do that.
    auto lookalikeFolder = PathText::fromText(*programFiles + " (old)");
    std::filesystem::create_directories(lookalikeFolder);
    EXPECT_FALSE(ProgramFolder::isInstalledCopy(lookalikeFolder / L"ferrybox.exe"));
    std::filesystem::remove_all(lookalikeFolder);
}

TEST(WindowsFolders, TheProgramsFoldersAreWindowsOnes) {
    EXPECT_EQ(DefaultExportFolder::path(), "C:\\export");
    auto exe = ProgramFolder::executablePath();
    EXPECT_EQ(exe.extension(), ".exe");
    EXPECT_TRUE(std::filesystem::exists(exe));
    auto folders = ShellFolders::locate(Environment::system());
    // The real locations differ between accounts, so only their presence and difference are
    // checked.
    EXPECT_FALSE(folders.startup.empty());
    EXPECT_FALSE(folders.desktop.empty());
    EXPECT_NE(folders.startup, folders.desktop);
}

TEST(WindowsVersionResource, TheExecutableCarriesTheBuildSettings) {
    std::filesystem::path exe = FERRYBOX_BINARY;
    EXPECT_EQ(VersionResource::value(exe, "ProductName"), build::kProductName);
    EXPECT_EQ(VersionResource::value(exe, "FileVersion"), build::kVersion);
    EXPECT_EQ(VersionResource::value(exe, "LegalCopyright"), build::kAuthor);
    EXPECT_EQ(VersionResource::value(exe, "CompanyName"), FERRYBOX_COMPANY);
    // Cyrillic, through the resource's Windows-1251.
    EXPECT_EQ(VersionResource::value(exe, "FileDescription"), build::kDescription);
    // A missing key gives no value rather than an empty string, and so does a file without the
    // resource, such as the test program below.
    EXPECT_EQ(VersionResource::value(exe, "NoSuchKey"), std::nullopt);
    EXPECT_EQ(VersionResource::value(ProgramFolder::executablePath(), "FileVersion"), std::nullopt);
}

// Scanners and installers check the sum that the linker leaves at zero.
TEST(WindowsExecutable, ThePeChecksumIsSetAndRight) {
    DWORD stored = 0;
    DWORD computed = 0;
    std::filesystem::path exe = FERRYBOX_BINARY;
    // Windows returns the sum stored in the header and one computed afresh from the file. A
    // failure has to stop the test here, as the sums are only meaningful after success.
    ASSERT_EQ(::MapFileAndCheckSumW(exe.c_str(), &stored, &computed), CHECKSUM_SUCCESS);
    // Zero means that no sum was ever written, which is reported apart from a wrong one.
    EXPECT_NE(stored, 0u);
    EXPECT_EQ(stored, computed);
}

}  // namespace
}  // namespace ferrybox
