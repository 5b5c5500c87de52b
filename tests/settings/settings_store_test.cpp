/*
 * Checks the round trip between LiveSettings and data.ini. LoadSettings fills the struct from the
 * file, Save writes it back and also updates the password fields of the struct, and
 * SettingsChanged compares the struct with what is stored; recordSendDate and readSendRecord keep
 * the date of the last send in the same file. A new store is made for every call, so the tests
 * pass state on only through the file and the struct.
 */
#include "settings/settings_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "build_config.h"
#include "platform/code_page_1251.h"
#include "platform/path_text.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // The fixed key lets a test work out the stored form of a password with a codec of its own.
    SettingsStore store() const { return SettingsStore(file, PasswordCodec("Fb7Rk2")); }
    // Writes the bytes as given, so text beyond ASCII has to be converted to Windows-1251 first.
    void writeIni(const std::string& text) const { test::writeFile(file, text); }

    test::TempDir dir;
    std::filesystem::path file = dir / "data.ini";
};

TEST_F(SettingsStoreTest, WithoutAFileEverySettingHasItsDefault) {
    LiveSettings settings;
    // A missing file is no error: the load succeeds and fills in the defaults.
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_EQ(settings.exportDir, SettingsStore::defaultExportDir());
    EXPECT_EQ(settings.deliveryType, 0);
    EXPECT_EQ(settings.checkIntervalText, "15");
    EXPECT_EQ(settings.reminderIntervalText, "15");
    EXPECT_EQ(settings.reminderTime, (TimeOfDay{17, 0, 0}));
    EXPECT_EQ(settings.reminderMessage, "Пожалуйста, выгрузите учетный файл!");
    EXPECT_EQ(settings.smtpServer, build::kDefaultSmtpServer);
    EXPECT_EQ(settings.ftpServer, build::kDefaultFtpServer);
    EXPECT_TRUE(settings.smtpAuth);
    EXPECT_FALSE(settings.smtpSsl);
    EXPECT_TRUE(settings.ftpPassive);
    // With nothing stored the box is empty; the placeholder appears on loading only when there is
    // a stored password.
    EXPECT_EQ(settings.smtpPassBox, "");
    EXPECT_EQ(settings.ftpPassBox, "");
    EXPECT_FALSE(std::filesystem::exists(file));  // loading never creates the file
}

TEST_F(SettingsStoreTest, OddValuesReadAsTheirDefaultsOrAsTheyStand) {
    writeIni(
        "[general]\r\nDir=\r\nTipUpload=abc\r\nTimeMess=25:00:00\r\n"
        "[Smtp]\r\nAU=yes\r\nSSL=2\r\nPASSWORD=\r\n[ftp]\r\nPassMode=0\r\nPASSWORD=123\r\n");
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    // A key that is present but empty counts as a value here, so Dir gives "" and not the default
    // folder.
    EXPECT_EQ(settings.exportDir, "");
    EXPECT_EQ(settings.deliveryType, 0);
    EXPECT_EQ(settings.reminderTime, (TimeOfDay{17, 0, 0}));
    // "yes" is no number, so AU falls back to its default, on. SSL=2 below counts as on because it
    // is not zero.
    EXPECT_TRUE(settings.smtpAuth);
    EXPECT_TRUE(settings.smtpSsl);
    EXPECT_FALSE(settings.ftpPassive);
    EXPECT_EQ(settings.smtpPassBox, "");
    // The box gets the placeholder, and the digits from the file go to ftpPassStored unchanged.
    EXPECT_EQ(settings.ftpPassBox, kPasswordPlaceholder);
    EXPECT_EQ(settings.ftpPassStored, "123");
}

TEST_F(SettingsStoreTest, AnIntervalThatIsNoNumberStopsTheLoadAtItsStep) {
    writeIni(
        "[GENERAL]\r\nDir=/data/export\r\nTipUpload=2\r\nIntervalCheck=abc\r\n"
        "TimeMess=09:30:00\r\n[SMTP]\r\nTO=head@office\r\n");
    LiveSettings settings;
    // These two values differ from those in the file, so the checks below can tell a field the
    // load never reached from one it filled.
    settings.emailTo = "before";
    settings.reminderTime = TimeOfDay{8, 0, 0};

    auto loaded = store().LoadSettings(settings);

    ASSERT_FALSE(loaded);
    // The message names the key and the file, so that a hand-edited data.ini is put right.
    EXPECT_EQ(loaded.error().message,
              "'abc' is not a valid integer value ([GENERAL] IntervalCheck "
              "в файле " +
                  file.string() + ")");
    EXPECT_EQ(settings.exportDir, "/data/export");
    EXPECT_EQ(settings.deliveryType, 2);
    // The text is stored before it is checked, so the field holds the rejected "abc". The fields
    // read earlier keep their new values too: a failed load is not rolled back.
    EXPECT_EQ(settings.checkIntervalText, "abc");
    EXPECT_EQ(settings.reminderTime, (TimeOfDay{8, 0, 0}));
    EXPECT_EQ(settings.emailTo, "before");
}

TEST_F(SettingsStoreTest, TheReminderIntervalStopsTheLoadAfterTheReminderTime) {
    // An empty interval is an error, unlike an empty Dir. IntervalMess comes after TimeMess and
    // before Message in the load order, so 09:30:00 is taken over and Hello is not.
    writeIni(
        "[GENERAL]\r\nIntervalCheck=30\r\nTimeMess=09:30:00\r\nIntervalMess=\r\n"
        "Message=Hello\r\nSettleSeconds=0\r\n");
    LiveSettings settings;

    auto loaded = store().LoadSettings(settings);

    ASSERT_FALSE(loaded);
    EXPECT_EQ(
        loaded.error().message,
        "'' is not a valid integer value ([GENERAL] IntervalMess в файле " + file.string() + ")");
    EXPECT_EQ(settings.checkIntervalText, "30");
    EXPECT_EQ(settings.reminderTime, (TimeOfDay{9, 30, 0}));
    EXPECT_EQ(settings.reminderIntervalText, "");
    // Neither the file's Hello nor the default message: the load stopped before this field, so it
    // keeps the struct's initial value. The same goes for settleSeconds, where the file has 0.
    EXPECT_EQ(settings.reminderMessage, "");
    EXPECT_EQ(settings.settleSeconds, 2);
}

TEST_F(SettingsStoreTest, SaveWritesTheKeysInTheirOrderAndLeavesTheOthersAlone) {
    writeIni("[GENERAL]\r\nSettleSeconds=0\r\n[SMTP]\r\nCAFILE=/etc/ca.pem\r\n");
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_EQ(settings.settleSeconds, 0);
    EXPECT_EQ(settings.smtpCaFile, "/etc/ca.pem");
    // SettleSeconds and CAFILE are read but not written by Save. Changing both here shows that the
    // file keeps its own values, 0 and /etc/ca.pem.
    settings.settleSeconds = 9;
    settings.smtpCaFile = "/elsewhere.pem";
    settings.exportDir = "/data/export";
    settings.reminderMessage = "Send!";
    settings.smtpServer = "mail.test";
    settings.ftpServer = "ftp.test";
    ASSERT_TRUE(store().Save(settings));

    // Keys already in the file keep their place, so SettleSeconds and CAFILE come first in their
    // sections. The missing ones follow in the order Save writes them, and [FTP], which was not
    // there, goes to the end.
    EXPECT_EQ(test::readFile(file),
              "[GENERAL]\r\nSettleSeconds=0\r\nDir=/data/export\r\nIntervalCheck=15\r\n"
              "TimeMess=17:00:00\r\nIntervalMess=15\r\nMessage=Send!\r\n"
              "TipUpload=0\r\n[SMTP]\r\nCAFILE=/etc/ca.pem\r\nTO=\r\nFROM=\r\nSERVER=mail.test\r\n"
              "LOGIN=\r\nAU=1\r\nSSL=0\r\nPASSWORD=\r\n[FTP]\r\nServer=ftp.test\r\nLogin=\r\n"
              "RemoutDir=\r\nPassMode=1\r\nPASSWORD=\r\n");
}

// AlertAfter came after files were in use: at its default it stays out of a file that never
// had it (the Save test above shows the bytes), and once there it follows the window.
TEST_F(SettingsStoreTest, TheAlertCountIsWrittenOnceItLeavesItsDefault) {
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_EQ(settings.alertAfter, 3);
    settings.alertAfter = 0;
    EXPECT_TRUE(store().SettingsChanged(settings));
    ASSERT_TRUE(store().Save(settings));
    EXPECT_NE(test::readFile(file).find("AlertAfter=0\r\n"), std::string::npos);

    // Back at the default, but the key is now in the file. Leaving it out of this write would keep
    // the old 0 there, and the next load would bring it back.
    settings.alertAfter = 3;
    EXPECT_TRUE(store().SettingsChanged(settings));
    ASSERT_TRUE(store().Save(settings));
    EXPECT_NE(test::readFile(file).find("AlertAfter=3\r\n"), std::string::npos);
    EXPECT_FALSE(store().SettingsChanged(settings));

    // Unlike the two intervals, an AlertAfter that is no number does not stop the load; it reads
    // as 3.
    writeIni("[GENERAL]\r\nAlertAfter=x\r\n");
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_EQ(settings.alertAfter, 3);
}

// A key added later stays out of files that lack it while it is at its default, so saving leaves
// them byte for byte as before; once in the file it is written like any other.
TEST_F(SettingsStoreTest, TempUploadIsWrittenOnceItIsOnAndKeptAfterwards) {
    const std::string before = "[FTP]\r\nServer=ftp.test\r\n";
    writeIni(before);
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_FALSE(settings.ftpTempUpload);
    ASSERT_TRUE(store().Save(settings));
    EXPECT_EQ(test::readFile(file).find("TempUpload"), std::string::npos);
    // SettingsChanged has to treat the missing key as off, just as Save does, or a file without it
    // would look changed right after saving.
    EXPECT_FALSE(store().SettingsChanged(settings));

    settings.ftpTempUpload = true;
    EXPECT_TRUE(store().SettingsChanged(settings));
    ASSERT_TRUE(store().Save(settings));
    // The "[" at the end pins TempUpload as the last key of its section: the file began with [FTP]
    // alone, so the other sections were added after it.
    EXPECT_THAT(test::readFile(file),
                ::testing::HasSubstr("PassMode=1\r\nPASSWORD=\r\nTempUpload=1\r\n["));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_TRUE(reloaded.ftpTempUpload);

    // Off is the default, yet it must be written as 0 now, since the TempUpload=1 in the file
    // would otherwise turn it on again at the next load.
    settings.ftpTempUpload = false;
    ASSERT_TRUE(store().Save(settings));
    EXPECT_THAT(test::readFile(file),
                ::testing::HasSubstr("PassMode=1\r\nPASSWORD=\r\nTempUpload=0\r\n["));
    EXPECT_FALSE(store().SettingsChanged(settings));
}

// FTP/TLS is kept out of files like AlertAfter (the Save test above shows the bytes); FTP/CAFILE
// is read and never written.
TEST_F(SettingsStoreTest, TheFtpsKeysComeBackAndTheCaFileIsLeftAlone) {
    writeIni("[FTP]\r\nCAFILE=/etc/ftp-ca.pem\r\n");
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    EXPECT_FALSE(settings.ftpTls);
    EXPECT_EQ(settings.ftpCaFile, "/etc/ftp-ca.pem");

    settings.ftpTls = true;
    EXPECT_TRUE(store().SettingsChanged(settings));
    // Must not reach the file: the check below expects the old path still directly under [FTP],
    // with the new keys placed after it.
    settings.ftpCaFile = "/elsewhere.pem";
    ASSERT_TRUE(store().Save(settings));
    EXPECT_NE(test::readFile(file).find("[FTP]\r\nCAFILE=/etc/ftp-ca.pem\r\n"), std::string::npos);
    EXPECT_NE(test::readFile(file).find("\r\nTLS=1\r\n"), std::string::npos);
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_TRUE(reloaded.ftpTls);
    EXPECT_FALSE(store().SettingsChanged(reloaded));
}

// A file from before SFTP is saved with the same bytes; once chosen, SFTP and its key come back.
TEST_F(SettingsStoreTest, TheSftpKeysAreWrittenOnlyOnceSftpIsChosen) {
    const std::string before = "[FTP]\r\nServer=ftp.test\r\nTLS=1\r\n";
    writeIni(before);
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    ASSERT_TRUE(store().Save(settings));
    // Loading and saving a file that lacks these keys must not add them, even though the same
    // section already has TLS.
    for (const char* key : {"Protocol", "HostKey", "KeyFile"})
        EXPECT_EQ(test::readFile(file).find(key), std::string::npos) << key;

    settings.ftpProtocol = "sftp";
    // TLS=1 is already in the file, so Save has to write the off state over it; otherwise the
    // reloaded settings would have both SFTP and TLS on.
    settings.ftpTls = false;
    settings.ftpHostKey = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";
    settings.ftpKeyFile = "/home/office/.ssh/id_ed25519";
    EXPECT_TRUE(store().SettingsChanged(settings));
    ASSERT_TRUE(store().Save(settings));
    EXPECT_THAT(test::readFile(file),
                ::testing::HasSubstr("\r\nProtocol=sftp\r\nHostKey=SHA256:47DEQpj8HBSa+/"
                                     "TImW+5JCeuQeRkm5NMpJWZG3hSuFU\r\nKeyFile=/home/office/"
                                     ".ssh/id_ed25519\r\n"));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_EQ(reloaded.ftpProtocol, "sftp");
    EXPECT_FALSE(reloaded.ftpTls);
    EXPECT_EQ(reloaded.ftpHostKey, settings.ftpHostKey);
    EXPECT_EQ(reloaded.ftpKeyFile, settings.ftpKeyFile);
    EXPECT_FALSE(store().SettingsChanged(reloaded));
}

// The folder chooser's answer goes into data.ini as Windows-1251 and must name the same folder
// when it comes back; a CA file written into data.ini by hand must be found by its name.
TEST_F(SettingsStoreTest, CyrillicFolderAndFileNamesComeBackAsTheSameFiles) {
    // fromText() takes UTF-8. A path built from a plain narrow string would be read in the
    // system's code page on Windows and could name another folder.
    auto exportDir = dir / PathText::fromText("Иванов") / PathText::fromText("Рабочий стол") /
                     PathText::fromText("Выгрузка");
    auto caFile = dir / PathText::fromText("Программы") / PathText::fromText("ca.pem");
    std::filesystem::create_directories(exportDir);
    std::filesystem::create_directories(caFile.parent_path());
    test::writeFile(caFile, "certificate");
    // writeFile() does no conversion, so the line is turned into Windows-1251 here, the encoding a
    // hand-edited data.ini is read in.
    writeIni(CodePage1251::fromUtf8("[SMTP]\r\nCAFILE=" + PathText::of(caFile) + "\r\n"));

    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    settings.exportDir = PathText::of(exportDir);
    ASSERT_TRUE(store().Save(settings));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));

    EXPECT_NE(test::readFile(file).find(CodePage1251::fromUtf8("Dir=" + PathText::of(exportDir))),
              std::string::npos);
    // Asks the file system rather than comparing strings, because what matters is that the
    // reloaded text still leads to the folder made above.
    EXPECT_TRUE(std::filesystem::is_directory(PathText::fromText(reloaded.exportDir)))
        << reloaded.exportDir;
    EXPECT_TRUE(std::filesystem::is_regular_file(PathText::fromText(reloaded.smtpCaFile)))
        << reloaded.smtpCaFile;
}

TEST_F(SettingsStoreTest, SaveStoresNewPasswordsAndShowsThePlaceholder) {
    LiveSettings settings;
    ASSERT_TRUE(store().LoadSettings(settings));
    settings.smtpPassBox = "secret";
    settings.ftpPassBox = "";
    ASSERT_TRUE(store().Save(settings));
    // Save changes the struct it is given: the typed text is encoded into smtpPassStored, and the
    // box then shows the placeholder instead of the password.
    EXPECT_EQ(settings.smtpPassStored, PasswordCodec("Fb7Rk2").encode("secret"));
    EXPECT_EQ(settings.smtpPassBox, kPasswordPlaceholder);
    EXPECT_EQ(settings.ftpPassBox, kPasswordPlaceholder);  // also with no password stored
    EXPECT_FALSE(store().SettingsChanged(settings));
    EXPECT_EQ(test::readFile(file).find("secret"), std::string::npos);

    // "/HIDE/" typed as a password keeps the old one.
    settings.smtpPassBox = kPasswordPlaceholder;
    ASSERT_TRUE(store().Save(settings));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_EQ(reloaded.smtpPassStored, PasswordCodec("Fb7Rk2").encode("secret"));
    // The placeholder shown after Save did not come from the file. No FTP password is stored, so a
    // fresh load leaves the box empty.
    EXPECT_EQ(reloaded.ftpPassBox, "");
}

TEST_F(SettingsStoreTest, SettingsChangedComparesWhatTheWindowEdits) {
    LiveSettings saved;
    saved.exportDir = "/data/export";
    saved.smtpPassBox = "pw";
    // Save also leaves the placeholder in saved.smtpPassBox, so the rows below start from the
    // state the window has after saving.
    ASSERT_TRUE(store().Save(saved));

    struct Case {
        const char* name;
        void (*edit)(LiveSettings&);
        bool changed;
    };
    // Texts are compared as they stand, so letter case or a leading zero counts as a change. A
    // typed password is compared with the stored one, so "pw" is no change. An empty box is one,
    // because it clears the password while the placeholder keeps it.
    const Case cases[] = {
        {"nothing", [](LiveSettings&) {}, false},
        {"changed and changed back",
         [](LiveSettings& s) { s.exportDir = "/x", s.exportDir = "/data/export"; }, false},
        {"shortcut boxes", [](LiveSettings& s) { s.startWithSystem = !s.startWithSystem; }, false},
        {"letter case", [](LiveSettings& s) { s.exportDir = "/DATA/export"; }, true},
        {"reminder time", [](LiveSettings& s) { s.reminderTime.second = 1; }, true},
        {"interval text", [](LiveSettings& s) { s.checkIntervalText = "015"; }, true},
        {"same password typed", [](LiveSettings& s) { s.smtpPassBox = "pw"; }, false},
        {"other password typed", [](LiveSettings& s) { s.smtpPassBox = "pw2"; }, true},
        {"password cleared", [](LiveSettings& s) { s.smtpPassBox = ""; }, true},
        {"passive mode", [](LiveSettings& s) { s.ftpPassive = false; }, true},
    };
    for (const auto& c : cases) {
        // A fresh copy for each row, so that one row's edit does not carry over into the next.
        LiveSettings settings = saved;
        c.edit(settings);
        EXPECT_EQ(store().SettingsChanged(settings), c.changed) << c.name;
    }
}

TEST_F(SettingsStoreTest, AMessageWithLineBreaksComesBackWhole) {
    LiveSettings settings;
    // Mixes a real line break, a backslash followed by the letter n, a CRLF and a final backslash.
    // Escaping only the line breaks would not be enough: the backslash in the folder name would
    // then read back as the start of a break.
    settings.reminderMessage = "Line one\nC:\\export\\n is a folder\r\nlast\\";
    ASSERT_TRUE(store().Save(settings));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_EQ(reloaded.reminderMessage, settings.reminderMessage);
    EXPECT_FALSE(store().SettingsChanged(reloaded));

    // A file written before reads exactly as it stands, backslashes and all.
    writeIni("[GENERAL]\r\nMessage=C:\\new\\n\\\\ folder\r\n");
    // This file has no MessageEscaped key, and that is what tells the load to leave the
    // backslashes alone; unescaping would break the path at its \n.
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_EQ(reloaded.reminderMessage, "C:\\new\\n\\\\ folder");
}

TEST_F(SettingsStoreTest, TheEscapeMarkerIsWrittenOnlyForAMessageWithLineBreaks) {
    // A file of an older version, saved with no edits, keeps its bytes.
    LiveSettings settings;
    // The first Save creates the file and the load takes its values over, so the second Save has
    // nothing new to write and must give the same bytes.
    ASSERT_TRUE(store().Save(settings));
    ASSERT_TRUE(store().LoadSettings(settings));
    const auto saved = test::readFile(file);
    ASSERT_TRUE(store().Save(settings));
    EXPECT_EQ(test::readFile(file), saved);
    EXPECT_THAT(saved, ::testing::Not(::testing::HasSubstr("MessageEscaped")));

    settings.reminderMessage = "two\nlines";
    ASSERT_TRUE(store().Save(settings));
    EXPECT_THAT(test::readFile(file), ::testing::HasSubstr("MessageEscaped=1\r\n"));

    // Once in the file the marker follows the message, so the text reads back as typed.
    settings.reminderMessage = "C:\\new\\n one line";
    // The message holds a backslash and an n but no line break, so it is stored unescaped. A
    // marker left at 1 would make the next load turn those two characters into a break, which is
    // why it has to become 0.
    ASSERT_TRUE(store().Save(settings));
    EXPECT_THAT(test::readFile(file), ::testing::HasSubstr("MessageEscaped=0\r\n"));
    LiveSettings reloaded;
    ASSERT_TRUE(store().LoadSettings(reloaded));
    EXPECT_EQ(reloaded.reminderMessage, settings.reminderMessage);
}

TEST_F(SettingsStoreTest, TheSendRecordGoesToTheGeneralSection) {
    // Without a file the record reads as 1 January 2000 with the flag set.
    EXPECT_EQ(store().readSendRecord().lastSendDate, (CivilDate{2000, 1, 1}));
    EXPECT_TRUE(store().readSendRecord().sentFlag);
    writeIni("[general]\r\nIS=0\r\nDir=/x\r\n");
    ASSERT_TRUE(store().recordSendDate(CivilDate{2026, 12, 15}));
    // IS changes from 0 to 1 in its old place, and Now is added at the end as day.month.year. The
    // section keeps its lower-case name, and no second one is made.
    EXPECT_EQ(test::readFile(file), "[general]\r\nIS=1\r\nDir=/x\r\nNow=15.12.2026\r\n");
    EXPECT_EQ(store().readSendRecord().lastSendDate, (CivilDate{2026, 12, 15}));

    // The same day again leaves the file as it is, not even replaced by the same bytes.
    auto longAgo = std::filesystem::last_write_time(file) - std::chrono::hours(24 * 365);
    std::filesystem::last_write_time(file, longAgo);
    ASSERT_TRUE(store().recordSendDate(CivilDate{2026, 12, 15}));
    EXPECT_EQ(std::filesystem::last_write_time(file), longAgo);
    // A new day does write again, replacing the value of Now in place instead of adding a second
    // line.
    ASSERT_TRUE(store().recordSendDate(CivilDate{2026, 12, 16}));
    EXPECT_EQ(test::readFile(file), "[general]\r\nIS=1\r\nDir=/x\r\nNow=16.12.2026\r\n");
}

}  // namespace
}  // namespace ferrybox
