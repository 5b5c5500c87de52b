#include "platform/shortcut_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ShortcutFile, QuotesTheExecutableAsOneArgument) {
    struct Case {
        const char* exe;
        const char* exec;
    };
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

TEST(ShortcutFile, CreatesAnApplicationEntryAndRemovesIt) {
    test::TempDir dir;
    auto shortcut = dir / "autostart" / "ferrybox.desktop";
    EXPECT_FALSE(ShortcutFile::exists(shortcut));

    ASSERT_TRUE(ShortcutFile::create(shortcut, "/opt/ferry box/ferrybox"));
    EXPECT_TRUE(ShortcutFile::exists(shortcut));
    EXPECT_EQ(test::readFile(shortcut),
              "[Desktop Entry]\nType=Application\nName=ferrybox\n"
              "Exec=\"/opt/ferry box/ferrybox\"\nTerminal=false\n");

    EXPECT_TRUE(ShortcutFile::remove(shortcut));
    EXPECT_FALSE(ShortcutFile::exists(shortcut));
    EXPECT_FALSE(ShortcutFile::remove(shortcut));
}

TEST(ShortcutFile, RefusesWhatAnEntryCannotHold) {
    test::TempDir dir;
    EXPECT_FALSE(ShortcutFile::create(dir / "ferrybox.desktop", "/opt/\xff/ferrybox"));
    EXPECT_FALSE(ShortcutFile::exists(dir / "ferrybox.desktop"));
    test::writeFile(dir / "blocker", "");
    EXPECT_FALSE(ShortcutFile::create(dir / "blocker" / "ferrybox.desktop", "/opt/ferrybox"));
}

}  // namespace
}  // namespace ferrybox
