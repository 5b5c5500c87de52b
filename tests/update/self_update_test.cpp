/*
 * Runs SelfUpdate against a local test site and checks what it logs, requests, installs and hands
 * over. The fixture sets up a program folder with an old executable, a fixed clock that decides
 * the log's name and stamps, and a launcher that only records, so the old executable is never
 * replaced here. In the version file the first line is the version, the second a remark, and names
 * of companion files follow from the third. The tests publish such a file, run one or more checks
 * and compare the log, the folders and the site's list of requests.
 */
#include "update/self_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/text_file.h"
#include "support/temp_dir.h"
#include "update/fixed_clock.h"
#include "update/minisign_verifier.h"
#include "update/recording_launcher.h"
#include "update/update_log.h"
#include "update/update_test_site.h"

namespace ferrybox {
namespace {

using test::FixedClock;
using test::RecordingLauncher;
using test::TempDir;
using test::UpdateTestSite;
using Signing = UpdateTestSite::Signing;

constexpr std::string_view kNewExecutable = "#!/bin/sh\necho new ferrybox\n";
const LocalDateTime kNow{{2026, 12, 15}, {9, 5, 30}};
// kNow as the log writes it: two-digit year, month and day, then hour and minute, with the 30
// seconds dropped. The messages begin with a blank of their own, so two blanks stand between stamp
// and text.
constexpr std::string_view kStamp = "26.12.15 09:05 ";

// Each test gets a new program folder. Its Temp folder is not created here; a test that needs
// files in it before the check creates it first.
class SelfUpdateTest : public ::testing::Test {
protected:
    SelfUpdateTest() {
        std::filesystem::create_directory(program);
        test::writeFile(program / "ferrybox", "old ferrybox");
        // An unusual mode, so that a staged build carrying it must have taken it from the old
        // executable.
        std::filesystem::permissions(program / "ferrybox", std::filesystem::perms(0750));
    }

    UpdateConfig configFor(std::string baseUrl, std::string publicKey,
                           std::string ownVersion = "1.0.0.8") const {
        UpdateConfig config;
        config.programDir = program;
        config.tempDir = program / "Temp";
        config.executable = program / "ferrybox";
        // Any positive id will do, because the recording launcher never runs the script that would
        // wait for this process.
        config.ownPid = 4242;
        config.ownVersion = std::move(ownVersion);
        config.baseUrl = std::move(baseUrl);
        config.publicKey = std::move(publicKey);
        // Copied at this moment, so a test has to set desktopModuleFor before it asks for a
        // config.
        config.desktopModuleFor = desktopModuleFor;
        return config;
    }

    // Makes one complete check with a new SelfUpdate, as a new run of the program would, and tells
    // whether an update was handed over. Launcher, clock and folders belong to the fixture, so
    // repeated calls build on what earlier ones left.
    bool check(const UpdateTestSite& site, std::string ownVersion = "1.0.0.8") {
        MinisignVerifier verifier(site.signer().publicKeyLine());
        SelfUpdate update(configFor(site.baseUrl(), site.signer().publicKeyLine(), ownVersion),
                          clock, verifier, launcher);
        auto handedOver = update.CheckForUpdate();
        EXPECT_TRUE(handedOver.has_value()) << handedOver.error().message;
        // After a failed expectation the test goes on with false instead of throwing.
        return handedOver.value_or(false);
    }

    // Reads the log of the month the clock shows now, so a test that moves the clock into another
    // month reads another file.
    std::vector<std::string> logLines() const {
        return TextFile::readLines(UpdateLog::pathFor(program / "Temp", clock.now().date)).value();
    }

    // Builds the whole log of a single check. With kNo it has three lines: the separator, the
    // stamped heading and the stamped message. A second check in the same month appends to the
    // file, so tests that make several either clear Temp or pick out lines.
    static std::vector<std::string> expectedLog(std::vector<std::string_view> messages) {
        std::vector<std::string> lines = {"===============",
                                          std::string(kStamp) + " Checked update programm "};
        for (auto message : messages) lines.push_back(std::string(kStamp) + std::string(message));
        return lines;
    }

    TempDir dir;
    // Built from dir, which therefore has to be declared first.
    std::filesystem::path program = dir / "program";
    FixedClock clock{kNow};
    RecordingLauncher launcher;
    // Empty unless a test sets it; an update is then handed over without waiting for a module.
    std::function<std::string(std::string_view)> desktopModuleFor;
};

// How the update file lies on the site.
enum class UpdateFile {
    Absent,
    Signed,
    Legacy,
    // Signed properly, then the content is replaced while the signature stays.
    Tampered,
    // Carries a complete signature, but one made with a different key pair.
    OtherKey,
    Unsigned,
    // The file is intact, and only half of its signature is there.
    CutSignature,
    Truncated
};

// One row of the table: what the site offers, and what the check must log and do about it.
struct CheckCase {
    const char* name;
    std::string ownVersion;
    // No value means that the site has no version file, which differs from an empty one.
    std::optional<std::string> versionFile;
    UpdateFile update;
    bool handedOver;
    // The messages after the heading, without their stamps.
    std::vector<std::string_view> messages;
};

// The blanks at the ends belong to the text in the log, so they must not be trimmed.
constexpr std::string_view kNo = " No new version ";
constexpr std::string_view kGet = " Get new version";
constexpr std::string_view kOk = " OK new version";
constexpr std::string_view kError = " error get new version";

const CheckCase kCheckCases[] = {
    {"SameVersion", "1.0.0.8", "1.0.0.8\r\n", UpdateFile::Signed, false, {kNo}},
    {"TrailingBlankInLineOne",
     "1.0.0.8",
     "1.0.0.8 \r\nremark\r\n",
     UpdateFile::Signed,
     false,
     {kNo}},
    {"OlderVersionCounts", "1.0.0.8", "1.0.0.7\r\n", UpdateFile::Signed, true, {kGet, kOk}},
    {"NoNumericOrder", "1.0.0.9", "1.0.0.10\n", UpdateFile::Signed, true, {kGet, kOk}},
    {"CaseCounts", "1.0.0.8a", "1.0.0.8A", UpdateFile::Signed, true, {kGet, kOk}},
    {"LegacySignature", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::Legacy, true, {kGet, kOk}},
    {"EmptyVersionFile", "1.0.0.8", "", UpdateFile::Signed, false, {kNo}},
    {"BlankVersionLine", "1.0.0.8", " \t\r\n", UpdateFile::Signed, false, {kNo}},
    {"NoVersionFile", "1.0.0.8", std::nullopt, UpdateFile::Signed, false, {kNo}},
    {"NoOwnVersion", "", "1.0.0.9\r\n", UpdateFile::Signed, false, {kNo}},
    {"UpdateFileMissing", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::Absent, false, {kGet, kError}},
    {"TamperedUpdate", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::Tampered, false, {kGet, kError}},
    {"SignedByAnotherKey", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::OtherKey, false, {kGet, kError}},
    {"SignatureMissing", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::Unsigned, false, {kGet, kError}},
    {"SignatureCutShort",
     "1.0.0.8",
     "1.0.0.9\r\n",
     UpdateFile::CutSignature,
     false,
     {kGet, kError}},
    {"DownloadCutShort", "1.0.0.8", "1.0.0.9\r\n", UpdateFile::Truncated, false, {kGet, kError}},
};

class CheckForUpdateCases : public SelfUpdateTest,
                            public ::testing::WithParamInterface<CheckCase> {};

// Prepares the site as the row says, runs one check, then compares the result with the log, the
// launcher's record and the staged file. A refused update must leave neither a started script nor
// a staged file.
TEST_P(CheckForUpdateCases, LogsTheCheckAndHandsOverOnlyACheckedUpdate) {
    const auto& param = GetParam();
    std::vector<std::string> faults;
    // The fault has to be known before the site is constructed; the server then cuts this one
    // download short, while the published file and its signature are whole.
    if (param.update == UpdateFile::Truncated) faults = {"--truncate", "ferrybox.tmp"};
    UpdateTestSite site(faults);
    if (param.versionFile) site.publish("stversion.txt", *param.versionFile, Signing::None);
    auto update = site.folder() / "ferrybox.tmp";
    switch (param.update) {
        case UpdateFile::Absent:
            break;
        case UpdateFile::Signed:
        case UpdateFile::Truncated:
            site.publish("ferrybox.tmp", kNewExecutable);
            break;
        case UpdateFile::Legacy:
            site.publish("ferrybox.tmp", kNewExecutable, Signing::Legacy);
            break;
        case UpdateFile::Unsigned:
            site.publish("ferrybox.tmp", kNewExecutable, Signing::None);
            break;
        case UpdateFile::Tampered:
            site.publish("ferrybox.tmp", kNewExecutable);
            // Written after publish(), so the signature beside it still belongs to the earlier
            // content.
            test::writeFile(update, "#!/bin/sh\necho not the publisher's\n");
            break;
        case UpdateFile::OtherKey: {
            TempDir otherDir;
            site.publish("ferrybox.tmp", kNewExecutable, Signing::None);
            // sign() puts the signature beside the file in the site folder, so it outlasts the
            // other publisher's temporary folder.
            test::ReleaseSigner(otherDir.path()).sign(update);
            break;
        }
        case UpdateFile::CutSignature: {
            site.publish("ferrybox.tmp", kNewExecutable);
            // Keeps the first half, so the file exists and can be fetched but is incomplete.
            auto signature = test::readFile(update.string() + ".minisig");
            test::writeFile(update.string() + ".minisig",
                            signature.substr(0, signature.size() / 2));
            break;
        }
    }

    EXPECT_EQ(check(site, param.ownVersion), param.handedOver) << site.serverLog();
    EXPECT_EQ(logLines(), expectedLog(param.messages));
    auto staged = program / ".ferrybox.update";
    if (param.handedOver) {
        ASSERT_TRUE(launcher.startedScript.has_value());
        EXPECT_EQ(*launcher.startedScript, program / "Temp" / "update.sh");
        EXPECT_EQ(*launcher.startedIn, program);
        EXPECT_EQ(test::readFile(staged), kNewExecutable);
        // The staged build takes over the mode 0750 that the fixture gave the old executable.
        EXPECT_EQ(std::filesystem::status(staged).permissions(), std::filesystem::perms(0750));
    } else {
        EXPECT_FALSE(launcher.startedScript.has_value());
        EXPECT_FALSE(std::filesystem::exists(staged));
    }
    // Even an accepted update leaves the executable alone, because replacing it is the work of the
    // script, which is not run here.
    EXPECT_EQ(test::readFile(program / "ferrybox"), "old ferrybox");
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Site, CheckForUpdateCases, ::testing::ValuesIn(kCheckCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SelfUpdateTest, UnreachableOrMissingSiteLogsNoNewVersion) {
    std::string deadUrl;
    {
        UpdateTestSite site;
        // The site goes away at the end of this block, which leaves a well-formed address that
        // nobody answers.
        deadUrl = site.baseUrl();
    }
    for (const auto& baseUrl : {deadUrl, std::string()}) {
        // The log is appended to, so without this the second round would also find the lines of
        // the first.
        std::filesystem::remove_all(program / "Temp");
        SelfUpdate update(configFor(baseUrl, ""), clock);
        auto handedOver = update.CheckForUpdate();
        ASSERT_TRUE(handedOver.has_value()) << handedOver.error().message;
        EXPECT_FALSE(*handedOver);
        EXPECT_EQ(logLines(), expectedLog({kNo})) << baseUrl;
    }
}

TEST_F(SelfUpdateTest, WithoutAPublicKeyNothingIsInstalled) {
    UpdateTestSite site;
    // The version file names a newer version and also a companion in its third line, so both ways
    // of installing something are tried.
    site.publish("stversion.txt", "1.0.0.9\r\n\r\nhelper.dat\r\n", Signing::None);
    site.publish("ferrybox.tmp", kNewExecutable);
    site.publish("helper.dat", "helper");
    // Everything that needs a signature on this site has a good one, so the missing key alone must
    // stop the update and the companion.
    MinisignVerifier noKey("");
    SelfUpdate update(configFor(site.baseUrl(), ""), clock, noKey, launcher);
    EXPECT_EQ(update.CheckForUpdate(), false);
    EXPECT_EQ(logLines(), expectedLog({kGet, kError}));
    EXPECT_FALSE(std::filesystem::exists(program / "helper.dat"));
}

TEST_F(SelfUpdateTest, AnInstalledCopyLeavesItsUpdatesToThePackage) {
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.9\r\n\r\nhelper.dat\r\n");
    site.publish("ferrybox.tmp", kNewExecutable);
    site.publish("helper.dat", "helper");
    auto config = configFor(site.baseUrl(), site.signer().publicKeyLine());
    // The only change from an ordinary config; with it the newer version on the site must be left
    // alone.
    config.installedCopy = true;
    MinisignVerifier verifier(site.signer().publicKeyLine());
    SelfUpdate update(config, clock, verifier, launcher);

    EXPECT_EQ(update.CheckForUpdate(), false);
    EXPECT_EQ(logLines(), expectedLog({UpdateLog::kFromPackage}));
    EXPECT_EQ(test::readFile(program / "ferrybox"), "old ferrybox");
    EXPECT_FALSE(std::filesystem::exists(program / "helper.dat"));
    // The version file is not even fetched: the check ends before any download.
    EXPECT_FALSE(std::filesystem::exists(program / "Temp" / "stversion.txt"));
}

TEST_F(SelfUpdateTest, LogFileIsWindows1251WithCrLfAndKeepsEarlierLines) {
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.8\r\n", Signing::None);
    // The log is named after year and month, here December 2026.
    auto logPath = program / "Temp" / "202612.txt";
    std::filesystem::create_directory(program / "Temp");
    // These bytes are not valid UTF-8, so earlier content that was read and converted instead of
    // appended to would come out changed.
    test::writeFile(logPath, "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0\r\n");  // "Проверка"
    EXPECT_FALSE(check(site));
    // Another day of the same month goes on in the same file, with a new stamp.
    clock.set({{2026, 12, 31}, {23, 59, 0}});
    EXPECT_FALSE(check(site));
    EXPECT_EQ(test::readFile(logPath),
              "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0\r\n"
              "===============\r\n"
              "26.12.15 09:05  Checked update programm \r\n"
              "26.12.15 09:05  No new version \r\n"
              "===============\r\n"
              "26.12.31 23:59  Checked update programm \r\n"
              "26.12.31 23:59  No new version \r\n");

    // The first minute of January starts 202701.txt, and the December file must stay as it is.
    clock.set({{2027, 1, 1}, {0, 0, 0}});
    auto before = test::readFile(logPath);
    EXPECT_FALSE(check(site));
    EXPECT_EQ(test::readFile(logPath), before);
    EXPECT_EQ(test::readFile(program / "Temp" / "202701.txt"),
              "===============\r\n"
              "27.01.01 00:00  Checked update programm \r\n"
              "27.01.01 00:00  No new version \r\n");
}

TEST_F(SelfUpdateTest, MissingUpdateIsTriedAgainAtTheNextCheck) {
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.9\r\n", Signing::None);
    // The newer version is announced but its file is missing, so this check ends with an error in
    // the log.
    EXPECT_FALSE(check(site));
    site.publish("ferrybox.tmp", kNewExecutable);
    EXPECT_TRUE(check(site));
    auto log = logLines();
    // Two checks of four lines each: separator, heading, the message that a new version is
    // fetched, and the outcome. The outcomes are therefore at index 3 and 7.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[3], std::string(kStamp) + std::string(kError));
    EXPECT_EQ(log[7], std::string(kStamp) + std::string(kOk));
}

TEST_F(SelfUpdateTest, CompanionFilesAreCheckedBeforeTheyAreInstalled) {
    UpdateTestSite site;
    // The version equals the program's own, so only companions are at stake. helper.dat is in the
    // remark line and does not count. Names with a slash, a backslash or a colon, and names made
    // of dots, are skipped; the blank line is skipped too and does not end the list, since
    // notfound.dat after it is still requested.
    site.publish("stversion.txt",
                 "1.0.0.8\r\nhelper.dat\r\nmissing.dat\r\npresent.dat\r\nrefreshed.dat\r\n"
                 "forged.dat\r\nunsigned.dat\r\n../up.dat\r\nsub/in.dat\r\nsub\\in.dat\r\n"
                 "C:drive.dat\r\n..\r\n...\r\n\r\nnotfound.dat\r\n",
                 Signing::None);
    for (auto name : {"helper.dat", "missing.dat", "present.dat", "refreshed.dat", "forged.dat"})
        site.publish(name, std::string("site ") + name);
    site.publish("unsigned.dat", "site unsigned.dat", Signing::None);
    // Changed after signing, so it is fetched but must not be installed.
    test::writeFile(site.folder() / "forged.dat", "forged");
    std::filesystem::create_directory(program / "Temp");
    // Already in place and without a copy in Temp, so it is neither requested nor replaced.
    test::writeFile(program / "present.dat", "local present.dat");
    test::writeFile(program / "refreshed.dat", "local refreshed.dat");
    // A copy fetched and checked by an earlier run, with its signature beside it.
    test::writeFile(program / "Temp" / "refreshed.dat", "site refreshed.dat");
    std::filesystem::copy_file(site.folder() / "refreshed.dat.minisig",
                               program / "Temp" / "refreshed.dat.minisig");

    EXPECT_FALSE(check(site));

    EXPECT_EQ(test::readFile(program / "missing.dat"), "site missing.dat");
    EXPECT_EQ(test::readFile(program / "present.dat"), "local present.dat");
    EXPECT_EQ(test::readFile(program / "refreshed.dat"), "site refreshed.dat");
    EXPECT_FALSE(std::filesystem::exists(program / "forged.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "unsigned.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "notfound.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "up.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "helper.dat")) << "line 2 is a remark";
    // The signature is asked for only after its file has arrived, so notfound.dat has no second
    // request. Files already in place, the copy in Temp and the skipped names cause none at all.
    EXPECT_EQ(site.requests(),
              (std::vector<std::string>{"stversion.txt", "missing.dat", "missing.dat.minisig",
                                        "forged.dat", "forged.dat.minisig", "unsigned.dat",
                                        "unsigned.dat.minisig", "notfound.dat"}));
}

TEST_F(SelfUpdateTest, ACheckDoesBoundedWorkAndLeavesNothingUnsignedBehind) {
    UpdateTestSite site;
    std::string versionFile = "1.0.0.8\r\n\r\nunsigned.dat\r\n";
    // With unsigned.dat that makes 41 names for a limit of 32: one unsigned file and part0.dat to
    // part30.dat, 31 parts, fill it, and part31.dat is the first beyond it.
    for (int index = 0; index < 40; ++index) {
        auto name = "part" + std::to_string(index) + ".dat";
        versionFile += name + "\r\n";
        site.publish(name, "site " + name);
    }
    site.publish("stversion.txt", versionFile, Signing::None);
    site.publish("unsigned.dat", "site unsigned.dat", Signing::None);

    check(site);

    // The unsigned line counts among the 32: it is the first of them.
    EXPECT_TRUE(std::filesystem::exists(program / "part30.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "part31.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "unsigned.dat"));
    // A refused download and its signature are removed from Temp, so that a later check cannot
    // find them there and use them.
    EXPECT_FALSE(std::filesystem::exists(program / "Temp" / "unsigned.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "Temp" / "unsigned.dat.minisig"));

    // In place and checked: the next check fetches the version file, the companion it could not
    // install, and none of those already there.
    auto before = site.requests().size();
    check(site);
    auto requests = site.requests();
    // The limit counts names and not downloads: the 31 parts in place still use it up, so
    // part31.dat and those after it are not requested this time either.
    EXPECT_EQ(
        std::vector<std::string>(requests.begin() + static_cast<long>(before), requests.end()),
        (std::vector<std::string>{"stversion.txt", "unsigned.dat", "unsigned.dat.minisig"}));
}

TEST_F(SelfUpdateTest, TheDownloadsOfACheckShareOneByteBudget) {
    UpdateTestSite site;
    site.publish("stversion.txt", "1.0.0.8\r\n\r\nsmall.dat\r\nlarge.dat\r\n", Signing::None);
    site.publish("small.dat", std::string(1000, 's'));
    site.publish("large.dat", std::string(20000, 'l'));
    auto config = configFor(site.baseUrl(), site.signer().publicKeyLine());
    // small.dat with its 1000 bytes fits into the budget of 10000, while large.dat with 20000
    // exceeds it alone.
    config.limits.checkBytes = 10000;
    MinisignVerifier verifier(site.signer().publicKeyLine());
    SelfUpdate update(config, clock, verifier, launcher);

    // Running out of budget is not an error of the check: the result still holds a value, and it
    // is false because the version is the program's own.
    EXPECT_EQ(update.CheckPublishedVersion(), false);

    // What was installed before the budget ran out stays, and the file that did not fit leaves no
    // piece in Temp.
    EXPECT_TRUE(std::filesystem::exists(program / "small.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "large.dat"));
    EXPECT_FALSE(std::filesystem::exists(program / "Temp" / "large.dat"));
}

TEST_F(SelfUpdateTest, CompanionsNeedLineThreeButNotLineOne) {
    struct Case {
        std::string versionFile;
        bool handled;
    };
    // A name in the second line is only a remark, and a file of one line lists nothing. A blank
    // first line announces no version but still lets the companions through, and the last name
    // counts without a line end.
    for (const auto& [versionFile, handled] :
         {Case{"1.0.0.9\r\nhelper.dat\r\n", false}, Case{"1.0.0.9", false},
          Case{" \r\n\r\nhelper.dat\r\n", true}, Case{"1.0.0.8\r\n\r\nhelper.dat", true}}) {
        // Left from an earlier row, the file would make exists() true whatever this row does.
        std::filesystem::remove(program / "helper.dat");
        UpdateTestSite site;
        site.publish("stversion.txt", versionFile, Signing::None);
        site.publish("helper.dat", "helper");
        // The result is not used: two rows announce a newer version without publishing it, and
        // only the companion matters here.
        check(site);
        EXPECT_EQ(std::filesystem::exists(program / "helper.dat"), handled) << versionFile;
    }
}

TEST_F(SelfUpdateTest, UnreachableSiteLeavesCompanionsAlone) {
    std::filesystem::create_directories(program / "Temp");
    test::writeFile(program / "Temp" / "helper.dat", "stale");
    // Leftovers of an earlier run: a version file that lists helper.dat, and a copy of that file.
    // With the site out of reach the old list must not be acted on.
    test::writeFile(program / "Temp" / "stversion.txt", "1.0.0.9\r\n\r\nhelper.dat\r\n");
    std::string deadUrl;
    {
        UpdateTestSite site;
        deadUrl = site.baseUrl();
    }
    SelfUpdate update(configFor(deadUrl, ""), clock);
    EXPECT_EQ(update.CheckPublishedVersion(), false);
    EXPECT_FALSE(std::filesystem::exists(program / "helper.dat"));
}

TEST_F(SelfUpdateTest, ANewExecutableWaitsForItsDesktopModule) {
    desktopModuleFor = [](std::string_view version) {
        return "desktop-" + std::string(version) + ".so";
    };
    struct Case {
        const char* name;
        std::string versionFile;
        bool modulePublished;
        bool handedOver;
    };
    // The module must be both listed and published before the executable is handed over. In the
    // last row the version line would turn the module's name into desktop-../1.0.0.9.so, which is
    // not a plain file name, so the update is refused although a proper module lies on the site.
    for (const auto& [name, versionFile, modulePublished, handedOver] :
         {Case{"ModuleListedAndPublished", "1.0.0.9\r\n\r\ndesktop-1.0.0.9.so\r\n", true, true},
          Case{"ModuleNotListed", "1.0.0.9\r\n", true, false},
          Case{"ModuleListedButMissing", "1.0.0.9\r\n\r\ndesktop-1.0.0.9.so\r\n", false, false},
          // A version line that would make the module's name a path never names a file.
          Case{"VersionLineWithAPath", "../1.0.0.9\r\n\r\ndesktop-1.0.0.9.so\r\n", true, false}}) {
        // Clears the log and earlier downloads, and the next line the installed module; otherwise
        // a later row could find the module already in place.
        std::filesystem::remove_all(program / "Temp");
        std::filesystem::remove(program / "desktop-1.0.0.9.so");
        UpdateTestSite site;
        site.publish("stversion.txt", versionFile, Signing::None);
        site.publish("ferrybox.tmp", kNewExecutable);
        if (modulePublished) site.publish("desktop-1.0.0.9.so", "module 1.0.0.9");

        EXPECT_EQ(check(site), handedOver) << name;

        EXPECT_EQ(logLines(), expectedLog({kGet, handedOver ? kOk : kError})) << name;
        auto requests = site.requests();
        bool executableFetched =
            std::find(requests.begin(), requests.end(), "ferrybox.tmp") != requests.end();
        // Without its module the executable is not even requested, so the module has to be settled
        // first.
        EXPECT_EQ(executableFetched, handedOver) << name;
    }
}

TEST_F(SelfUpdateTest, OwnVersionIsTheBuildsVersionText) {
    SelfUpdate update(configFor("", "", "1.2.3.4"), clock);
    // The version from the config is not taken over by the constructor; it stays empty until
    // ReadOwnFileVersion() is called.
    EXPECT_EQ(update.ownFileVersion(), "");
    update.ReadOwnFileVersion();
    EXPECT_EQ(update.ownFileVersion(), "1.2.3.4");
}

}  // namespace
}  // namespace ferrybox
