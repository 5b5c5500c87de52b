/*
 * Checks where the desktop and autostart folders are looked for. A table feeds file texts straight
 * to the parser with a fixed home; then locate runs on a temporary home, first without a
 * user-dirs.dirs and then with one.
 */
#include "platform/shell_folders.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ferrybox {
namespace {

TEST(ShellFolders, ReadsTheDesktopFromUserDirs) {
    struct Case {
        const char* fileText;
        const char* expected;
    };
    // The escaped case holds \"b\" and \$c in the file, and each backslash goes while the
    // character after it stays. The last three give an empty path: a relative folder, a key that
    // merely begins with the wanted name, and no text.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n", "/home/u/Рабочий стол"},
        {"# XDG_DESKTOP_DIR=\"$HOME/x\"\r\nXDG_DOWNLOAD_DIR=\"$HOME/d\"\r\n"
         "XDG_DESKTOP_DIR=\"$HOME/Desk\"\r\n",
         "/home/u/Desk"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"  XDG_DESKTOP_DIR = \"$HOME/a \\\"b\\\" \\$c\"", "/home/u/a \"b\" $c"},
        {"XDG_DESKTOP_DIR=\"$HOME\"", "/home/u"},
        {"XDG_DESKTOP_DIR=\"relative/desk\"", ""},
        {"XDG_DESKTOP_DIRS=\"$HOME/x\"", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellFolders::desktopFromUserDirs(c.fileText, "/home/u").string(), c.expected)
            << c.fileText;
    }
}

TEST(ShellFolders, FollowTheConfigFolderWithDefaults) {
    test::TempDir dir;
    auto defaults = ShellFolders::locate(Environment::fixed({{"HOME", dir.path().string()}}));
    EXPECT_EQ(defaults.startup, dir / ".config" / "autostart");
    EXPECT_EQ(defaults.desktop, dir / "Desktop");

    std::filesystem::create_directory(dir / "conf");
    // The file lies in conf, yet its $HOME must still become the HOME variable's folder.
    test::writeFile(dir / "conf" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Стол\"\n");
    auto configured = ShellFolders::locate(Environment::fixed(
        {{"HOME", dir.path().string()}, {"XDG_CONFIG_HOME", (dir / "conf").string()}}));
    EXPECT_EQ(configured.startup, dir / "conf" / "autostart");
    EXPECT_EQ(configured.desktop, dir / "Стол");
}

}  // namespace
}  // namespace ferrybox
