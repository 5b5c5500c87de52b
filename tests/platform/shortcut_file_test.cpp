/*
 * Checks the desktop entries that start the program, from quoting one path to a whole file on the
 * disk. execValue builds the Exec value, detailsFor gathers the icon and the program's folder from
 * the running copy, and create writes both into an entry. The last test joins these steps and
 * hands the result to the system's own validator.
 */
#include "platform/shortcut_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/command_output.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ShortcutFile, QuotesTheExecutableAsOneArgument) {
    struct Case {
        const char* exe;
        const char* exec;
    };
    // Two layers of escaping add up. Quoting puts a backslash before a quote, dollar, backtick or
    // backslash, and the entry's string format then doubles each backslash: a quote ends up with
    // two before it, and a single backslash becomes four. A percent sign is doubled because it
    // would otherwise begin a field code such as %f.
    const Case cases[] = {
        {"/opt/ferrybox/ferrybox", R"("/opt/ferrybox/ferrybox")"},
        {"/home/u/My Apps/ferrybox", R"("/home/u/My Apps/ferrybox")"},
        {"/home/u/a\"b/ferrybox", R"("/home/u/a\\"b/ferrybox")"},
        {"/home/u/$x`y`/ferrybox", R"("/home/u/\\$x\\`y\\`/ferrybox")"},
        {"/home/u/a\\b/ferrybox", R"("/home/u/a\\\\b/ferrybox")"},
        {"/home/u/100%/ferrybox", R"("/home/u/100%%/ferrybox")"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutFile::execValue(c.exe), c.exec) << c.exe;
}

TEST(ShortcutFile, StartsTheProgramWithItsFolderWhenOneIsNamed) {
    struct Case {
        const char* home;
        const char* exec;
    };
    // The whole assignment is quoted as one argument to env, so a space in the folder cannot split
    // it. The semicolon and the single quote stay bare, as inside double quotes they have no
    // special meaning.
    const Case cases[] = {
        {"/srv/ferry", R"(env "FERRYBOX_HOME=/srv/ferry" "/opt/f b/ferrybox")"},
        {"/home/u/My Ferry", R"(env "FERRYBOX_HOME=/home/u/My Ferry" "/opt/f b/ferrybox")"},
        {"/home/u/$HOME;`x`", R"(env "FERRYBOX_HOME=/home/u/\\$HOME;\\`x\\`" "/opt/f b/ferrybox")"},
        {"/home/u/a'b\"c", R"(env "FERRYBOX_HOME=/home/u/a'b\\"c" "/opt/f b/ferrybox")"},
        {"/home/u/50%", R"(env "FERRYBOX_HOME=/home/u/50%%" "/opt/f b/ferrybox")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortcutFile::execValue("/opt/f b/ferrybox", c.home), c.exec) << c.home;
    }
}

TEST(ShortcutFile, TakesTheIconAndTheFolderFromTheRunningCopy) {
    test::TempDir dir;
    auto exe = dir / "ferrybox";
    auto details = ShortcutFile::detailsFor(
        exe, Environment::fixed({{"FERRYBOX_HOME", (dir / "home").string()}}));
    // A portable copy puts its picture beside itself; an installed one has the theme's.
    EXPECT_EQ(details.icon, (dir / "ferrybox.svg").string());
    // The test writes no picture, so detailsFor itself must have put it there.
    EXPECT_NE(test::readFile(dir / "ferrybox.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(details.home, dir / "home");
    EXPECT_EQ(ShortcutFile::detailsFor("/usr/bin/ferrybox", Environment::fixed({})).icon,
              "ferrybox");
    // With no variable set the home stays empty, and the Exec line then needs no env.
    EXPECT_TRUE(ShortcutFile::detailsFor(exe, Environment::fixed({})).home.empty());
}

TEST(ShortcutFile, CreatesAnApplicationEntryAndRemovesIt) {
    test::TempDir dir;
    // The autostart folder does not exist yet, so create has to make it.
    auto shortcut = dir / "autostart" / "ferrybox.desktop";
    EXPECT_FALSE(ShortcutFile::exists(shortcut));

    ASSERT_TRUE(ShortcutFile::create(shortcut, "/opt/ferry box/ferrybox",
                                     {.icon = "ferrybox", .home = {}}));
    EXPECT_TRUE(ShortcutFile::exists(shortcut));
    EXPECT_EQ(test::readFile(shortcut),
              "[Desktop Entry]\nType=Application\nName=ferrybox\n"
              "Exec=\"/opt/ferry box/ferrybox\"\nIcon=ferrybox\nTerminal=false\n");
    struct stat status {};
    ASSERT_EQ(::stat(shortcut.c_str(), &status), 0);
    // Some desktops refuse to start an entry that lacks the execute bit.
    EXPECT_NE(status.st_mode & S_IXUSR, 0u);

    EXPECT_TRUE(ShortcutFile::remove(shortcut));
    EXPECT_FALSE(ShortcutFile::exists(shortcut));
    // The second removal finds nothing and says so by returning false.
    EXPECT_FALSE(ShortcutFile::remove(shortcut));
}

TEST(ShortcutFile, RefusesWhatAnEntryCannotHold) {
    test::TempDir dir;
    // The byte 0xff occurs nowhere in valid UTF-8, the encoding of desktop entries, so neither the
    // executable nor the home may contain it.
    EXPECT_FALSE(ShortcutFile::create(dir / "ferrybox.desktop", "/opt/\xff/ferrybox", {}));
    EXPECT_FALSE(ShortcutFile::create(dir / "ferrybox.desktop", "/opt/ferrybox",
                                      {.icon = {}, .home = "/srv/\xff"}));
    EXPECT_FALSE(ShortcutFile::exists(dir / "ferrybox.desktop"));
    test::writeFile(dir / "blocker", "");
    // A regular file stands where the parent folder should be, so the folder cannot be made.
    EXPECT_FALSE(ShortcutFile::create(dir / "blocker" / "ferrybox.desktop", "/opt/ferrybox", {}));
}

// What desktops check before they show or start an entry.
TEST(ShortcutFile, EntriesPassTheDesktopEntryValidator) {
    test::TempDir dir;
    auto exe = dir / "My $Apps & \"co\"" / "ferrybox";
    // detailsFor writes the picture beside the executable, so this folder must exist first.
    std::filesystem::create_directory(exe.parent_path());
    const ShortcutFile::Details cases[] = {
        {},
        {.icon = "ferrybox", .home = {}},
        ShortcutFile::detailsFor(exe, Environment::fixed({{"FERRYBOX_HOME", "/srv/a b;$x%"}})),
    };
    // Each round writes to the same path, so create must also replace an existing entry.
    for (const auto& details : cases) {
        auto entry = dir / "ferrybox.desktop";
        ASSERT_TRUE(ShortcutFile::create(entry, exe, details));
        // Any warning or error is printed, and an error also fails the command.
        EXPECT_EQ(test::commandOutput({"desktop-file-validate", entry.string()}, true), "")
            << test::readFile(entry);
    }
}

}  // namespace
}  // namespace ferrybox
