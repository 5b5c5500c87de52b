// data.ini holds the stored passwords: a new one is made for its owner alone, and an owner-only
// one stays so through every write, whatever the process's umask is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "settings/settings_store.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

// The file's mode before the first write and the umask the writes run under. A negative mode skips
// creating data.ini, so the first Save has to make it.
struct ModeCase {
    const char* name;
    int before;  // -1: no file yet
    mode_t umask;
};

// gtest finds this overload through the argument's namespace; without it a failing row would be
// printed as raw bytes.
void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class SettingsFileModeTest : public ::testing::TestWithParam<ModeCase> {
protected:
    // umask() sets the new mask and returns the old one, so a single call applies the row and
    // keeps what the destructor restores. The mask is process-wide and would otherwise leak into
    // later tests.
    SettingsFileModeTest() : m_umask(::umask(GetParam().umask)) {}
    ~SettingsFileModeTest() override { ::umask(m_umask); }

    int mode() const {
        struct stat status {};
        EXPECT_EQ(::stat(file.c_str(), &status), 0);
        // Drops the file type bits, so a regular file's 0100600 compares as 0600.
        return static_cast<int>(status.st_mode & 07777);
    }

    test::TempDir dir;
    std::filesystem::path file = dir / "data.ini";

private:
    // Declared last and so initialised last: the temporary directory is made before the row's
    // umask takes effect.
    mode_t m_umask;
};

TEST_P(SettingsFileModeTest, EveryWriteLeavesTheFileOwnerOnly) {
    SettingsStore store(file);
    LiveSettings settings;
    settings.smtpPassBox = "Qz-mail-Word";
    settings.ftpPassBox = "Qz-ftp-Word";
    // The order matters, as the writes build on one file. A failing ASSERT leaves just its lambda,
    // so the mode is still checked afterwards.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"save", [&] { ASSERT_TRUE(store.Save(settings).has_value()); }},
        {"send record",
         [&] {
             ASSERT_TRUE(store.recordSendDate({2026, 12, 15}).has_value());
         }},
        {"save again",
         [&] {
             settings.ftpPassBox = "Qz-ftp-Other";
             ASSERT_TRUE(store.Save(settings).has_value());
         }},
    };
    // chmod ignores the umask, so the file starts with exactly the row's mode.
    if (GetParam().before >= 0) {
        test::writeFile(file, "[GENERAL]\r\nDir=/srv/export\r\n");
        ::chmod(file.c_str(), static_cast<mode_t>(GetParam().before));
    }
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        write();
        EXPECT_EQ(mode(), 0600);
        auto text = test::readFile(file);
        for (const char* clear : {"Qz-mail-Word", "Qz-ftp-Word", "Qz-ftp-Other"}) {
            EXPECT_EQ(text.find(clear), std::string::npos) << clear;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileModeTest,
                         ::testing::Values(ModeCase{"NewFileOpenUmask", -1, 0},
                                           ModeCase{"NewFileUsualUmask", -1, 022},
                                           ModeCase{"OwnerOnlyOpenUmask", 0600, 0},
                                           ModeCase{"OwnerOnlyUsualUmask", 0600, 022},
                                           ModeCase{"ReadableByAllMadeByHand", 0644, 022}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace ferrybox
