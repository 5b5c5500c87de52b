/*
 * Checks the decisions made when the program starts, first one by one and then as a whole
 * sequence. The first tests feed tables to the functions that choose the run mode, recognise the
 * setup argument, place the window, name the shortcuts and make the working folders. The fixture
 * then builds a StartupEnvironment inside a temporary folder, and RunStartupSequence returns a
 * state with the settings, folders, run mode and error text. The sequence loads the settings
 * before it makes folders, and a failure at either step leaves the run mode empty. A returned
 * state also holds the instance lock, so how long it lives affects the next start.
 */
#include <gtest/gtest.h>

#include "app/resolve_shortcut_paths.h"
#include "app/run_mode_decision.h"
#include "app/startup_sequence.h"
#include "app/window_placement.h"
#include "app/working_dirs_setup.h"
#include "platform/is_first_instance.h"
#include "platform/path_text.h"
#include "platform/shortcut_file.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

// A shortcut's file name on this system.
std::filesystem::path shortcutName(const std::string& name) {
    // Appends the system's own shortcut ending, so that the expected paths below hold on each
    // platform.
    return PathText::fromText(name + std::string(ShortcutFile::kFileEnding));
}

TEST(RunModeDecision, FollowsTheTable) {
    struct Case {
        bool settingsFile, setupArgument, firstInstance, startWithSystem;
        RunMode mode;
    };
    // A missing settings file or the setup argument leads to Settings whatever the other flags
    // are. Otherwise Resident needs both remaining flags, first instance and start with the
    // system; if either is false the mode is OneShot.
    const Case cases[] = {
        {false, false, true, true, RunMode::Settings},
        {false, true, false, false, RunMode::Settings},
        {true, true, true, true, RunMode::Settings},
        {true, true, false, false, RunMode::Settings},
        {true, false, false, true, RunMode::OneShot},
        {true, false, false, false, RunMode::OneShot},
        {true, false, true, false, RunMode::OneShot},
        {true, false, true, true, RunMode::Resident},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            DecideRunMode(c.settingsFile, c.setupArgument, c.firstInstance, c.startWithSystem),
            c.mode)
            << c.settingsFile << c.setupArgument << c.firstInstance << c.startWithSystem;
    }
}

TEST(RunModeDecision, RecognisesTheSetupArgument) {
    struct Case {
        const char* argument;
        bool setup;
    };
    // White space around the argument and the letter case are ignored, but the rest must match in
    // full: a space inside, an extra character or a dash instead of the slash is refused.
    const Case cases[] = {{"/SETUP", true},   {"/setup", true},     {"/Setup", true},
                          {" /Setup ", true}, {"\t/SETUP\n", true}, {"-SETUP", false},
                          {"/SETUP2", false}, {"/SET UP", false},   {"", false},
                          {"SETUP", false}};
    for (const auto& c : cases) EXPECT_EQ(IsSetupArgument(c.argument), c.setup) << c.argument;
}

TEST(WindowPlacement, PutsTheLowerEdgeOnTheMiddleLine) {
    struct Case {
        int screenWidth, screenHeight, windowWidth, windowHeight;
        WindowPlacement expected;
    };
    // The expected pair is top, then left. In the first row the top is 1080 / 2 - 340 = 200 and
    // the left (1920 - 270) / 2 = 825. The second row gives 300 - 340 = -40 and the third (200 -
    // 270) / 2 = -35, both raised to 0. The last row rounds down: 1081 / 2 is 540, less 341 is
    // 199.
    const Case cases[] = {
        {1920, 1080, 270, 340, {200, 825}},
        {1920, 600, 270, 340, {0, 825}},
        {200, 1080, 270, 340, {200, 0}},
        {1921, 1081, 271, 341, {199, 825}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceWindow(c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight),
                  c.expected)
            << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST(ShortcutPaths, NameTheShortcutAfterTheExecutable) {
    struct Case {
        const char* executable;
        const char* name;
    };
    // The name before the system's own ending (.desktop, .lnk).
    const Case cases[] = {{"/opt/ferrybox/ferrybox", "ferrybox"},
                          {"/opt/ferrybox/ferrybox.old", "ferrybox.old"},
                          {"/opt/ferrybox/ferrybox.old.exe", "ferrybox.old"},
                          {"/opt/ferrybox/FERRYBOX.EXE", "FERRYBOX"},
                          {"/opt/f.b/ferrybox", "ferrybox"},
                          {"/opt/ferrybox/.exe", ".exe"}};
    // One .exe ending is dropped in any letter case, while other endings such as .old stay. A file
    // called just .exe keeps its name, which would otherwise be empty, and dots in a folder name
    // play no part.
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutName(c.executable), c.name + std::string(ShortcutFile::kFileEnding))
            << c.executable;
    }

    auto paths = ResolveShortcutPaths("/opt/ferrybox/ferrybox",
                                      {"/home/u/.config/autostart", "/home/u/Desktop"});
    EXPECT_EQ(paths.exe, "/opt/ferrybox/ferrybox");
    EXPECT_EQ(paths.startup, "/home/u/.config/autostart" / shortcutName("ferrybox"));
    EXPECT_EQ(paths.desktop, "/home/u/Desktop" / shortcutName("ferrybox"));
}

TEST(WorkingDirs, AreMadeInOrderAndStopAtTheFirstInTheWay) {
    test::TempDir dir;
    // A plain file with the name of the second folder makes the work stop there: Logs is already
    // made by then, ForEmail and ForFTP are not yet.
    test::writeFile(dir / "Sents", "a file in the way");
    auto dirs = WorkingDirsIn(dir.path());

    auto made = CreateWorkingDirs(dirs);

    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message,
              "Не удается создать папку " + PathText::of(dir / "Sents") + ".");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Logs"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ForEmail"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ForFTP"));

    std::filesystem::remove(dir / "Sents");
    // Folders that already exist are no error, and what they hold must survive, since each start
    // makes them again.
    test::writeFile(dir / "Logs" / "2024_03_05.txt", "kept");
    ASSERT_TRUE(CreateWorkingDirs(dirs));
    EXPECT_EQ(test::readFile(dir / "Logs" / "2024_03_05.txt"), "kept");

    // Missing parents are not created, so a wrong program path fails instead of growing a new
    // tree.
    EXPECT_FALSE(CreateWorkingDirs(WorkingDirsIn(dir / "missing" / "program")));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

class StartupSequenceTest : public ::testing::Test {
protected:
    StartupSequenceTest() {
        std::filesystem::create_directory(program);
        // No file is put at this path; the sequence takes the shortcut's name from it.
        environment.executable = program / "ferrybox";
        environment.programDir = program;
        environment.shellFolders = {root / "autostart", root / "Desktop"};
        // Windows takes the file's name for a mutex of the whole session: one of this test's
        // own keeps tests that run side by side apart.
        environment.instanceLockFile = root / (root.path().filename().string() + ".lock");
    }

    test::TempDir root;
    std::filesystem::path program = root / "prog";
    StartupEnvironment environment;
};

TEST_F(StartupSequenceTest, AFirstStartShowsTheSettingsAndMakesTheFolders) {
    auto state = RunStartupSequence(environment);

    EXPECT_EQ(state.error, "");
    EXPECT_EQ(state.runMode, RunMode::Settings);
    // A missing data.ini counts as loaded, with default values, and the start does not create the
    // file either.
    EXPECT_TRUE(state.settingsLoaded);
    // The first start holds the instance (a file lock, or a mutex for the whole process).
    std::optional<FileLock> other;
    // This works while state is in scope, because it holds the lock file.
    EXPECT_FALSE(IsFirstInstance(environment.instanceLockFile, other));
    EXPECT_FALSE(state.settings.startWithSystem);
    for (const char* name : {"Logs", "Sents", "ForEmail", "ForFTP"}) {
        EXPECT_TRUE(std::filesystem::is_directory(program / name)) << name;
    }
    EXPECT_EQ(state.dirs->forFtp, program / "ForFTP");
    EXPECT_EQ(state.shortcuts.startup, root / "autostart" / shortcutName("ferrybox"));
    EXPECT_FALSE(std::filesystem::exists(program / "data.ini"));
}

TEST_F(StartupSequenceTest, TheAutostartEntryKeepsTheFirstInstanceResident) {
    // The file says nothing about starting with the system. That setting comes from the shortcut
    // in the autostart folder, and desktopShortcut is false because the Desktop folder has none.
    test::writeFile(program / "data.ini", "[GENERAL]\r\nDir=/srv/export\r\nTipUpload=1\r\n");
    ASSERT_TRUE(
        ShortcutFile::create(root / "autostart" / shortcutName("ferrybox"), program / "ferrybox"));

    // Stays alive to the end of the test and holds the instance, which is why the later starts are
    // not the first.
    auto first = RunStartupSequence(environment);
    EXPECT_EQ(first.runMode, RunMode::Resident);
    EXPECT_TRUE(first.settings.startWithSystem);
    EXPECT_FALSE(first.settings.desktopShortcut);
    EXPECT_EQ(first.settings.exportDir, "/srv/export");
    EXPECT_EQ(first.settings.deliveryType, 1);

    // Same files and same shortcut, but the instance is taken: the mode falls back to OneShot and
    // no lock is handed over.
    auto second = RunStartupSequence(environment);
    EXPECT_EQ(second.runMode, RunMode::OneShot);
    EXPECT_FALSE(second.instanceLock.has_value());

    // The setup argument counts even while another instance is running.
    environment.arguments = {" /Setup "};
    EXPECT_EQ(RunStartupSequence(environment).runMode, RunMode::Settings);
    // Here /SETUP is the second argument and has no effect: just the first one is looked at.
    environment.arguments = {"-x", "/SETUP"};
    EXPECT_EQ(RunStartupSequence(environment).runMode, RunMode::OneShot);
}

TEST_F(StartupSequenceTest, StopsAtAFolderThatCannotBeMade) {
    test::writeFile(program / "data.ini", "[GENERAL]\r\nDir=/srv/export\r\n");
    test::writeFile(program / "Sents", "");

    auto state = RunStartupSequence(environment);

    // The error comes without a run mode, so a caller has to check the error before it uses
    // runMode. The settings are loaded all the same, as that step came earlier.
    EXPECT_EQ(state.error, "Не удается создать папку " + PathText::of(program / "Sents") + ".");
    EXPECT_FALSE(state.runMode.has_value());
    EXPECT_TRUE(state.settingsLoaded);
    EXPECT_TRUE(std::filesystem::is_directory(program / "Logs"));
    EXPECT_FALSE(std::filesystem::exists(program / "ForEmail"));
}

TEST_F(StartupSequenceTest, StopsAtSettingsThatCannotBeLoaded) {
    test::writeFile(program / "data.ini", "[GENERAL]\r\nDir=/srv/export\r\nIntervalCheck=abc\r\n");

    auto state = RunStartupSequence(environment);

    // The message must quote the value that could not be read.
    EXPECT_NE(state.error.find("abc"), std::string::npos);
    EXPECT_FALSE(state.settingsLoaded);
    // Dir was read before the bad IntervalCheck and keeps its value, so settings can be partly
    // filled when settingsLoaded is false.
    EXPECT_EQ(state.settings.exportDir, "/srv/export");
    EXPECT_FALSE(state.dirs.has_value());
    EXPECT_FALSE(state.runMode.has_value());
    // Loading failed before the folder step, so neither dirs nor a single working folder may
    // exist.
    EXPECT_FALSE(std::filesystem::exists(program / "Logs"));
}

}  // namespace
}  // namespace ferrybox
