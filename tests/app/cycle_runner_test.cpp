/*
 * Runs single passes of CycleRunner against temporary folders, a fake clock and a scripted e-mail
 * channel, then checks the returned result and where the files ended up. A test puts files in
 * exportDir, scripts the fixture's email channel, builds a runner and calls run; a delivered file
 * ends in dirs.sents, one that did not go waits in dirs.forEmail. The channel belongs to the
 * fixture, so it is scripted before the run and can be inspected afterwards. Other tests cover
 * runs that must be refused or must wait: a nested call, missing folders, a lock held elsewhere.
 */
#include "app/cycle_runner.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/working_dirs_setup.h"
#include "platform/file_lock.h"
#include "platform/path_text.h"
#include "settings/settings_store.h"
#include "support/temp_dir.h"
#include "transfer/fake_clock.h"
#include "transfer/test_channel.h"

namespace ferrybox {
namespace {

class CycleRunnerTest : public ::testing::Test {
protected:
    // The members below are initialised before this body runs, so the paths are ready here. The
    // program folder has to exist before CreateWorkingDirs, which makes no missing parents. The
    // settle time is 0 in data.ini and in the settings alike, so a pass has nothing to sleep
    // through.
    CycleRunnerTest() {
        std::filesystem::create_directory(program);
        std::filesystem::create_directory(exportDir);
        EXPECT_TRUE(CreateWorkingDirs(dirs));
        test::writeFile(program / "data.ini", "[GENERAL]\r\nSettleSeconds=0\r\n");
        settings.exportDir = exportDir.string();
        settings.deliveryType = 0;
        settings.settleSeconds = 0;
    }

    // Fills the e-mail channel alone and ignores the settings it is given. The lambda captures
    // this, so a runner built with it must not outlive the fixture.
    CycleRunner::ChannelFactory testChannel() {
        return [this](const LiveSettings&) {
            DeliveryChannels channels;
            channels.email = std::make_unique<Forwarder>(email);
            return channels;
        };
    }

    // The runner owns the channels it makes; this one hands the work to the test's channel.
    struct Forwarder final : DeliveryChannel {
        // Keeps a plain reference: destroying a Forwarder leaves its target alone, and the test
        // can still look at the target once the runner has dropped its channels.
        explicit Forwarder(test::TestChannel& target) : m_target(target) {}
        std::expected<void, TransferError> checkSettings() const override {
            return m_target.checkSettings();
        }
        std::expected<bool, TransferError> deliver(SendLog& log, const FolderFiles& files,
                                                   ProgressSink* progress) override {
            return m_target.deliver(log, files, progress);
        }
        std::vector<FolderFiles::Name> heldBack() const override { return m_target.heldBack(); }
        test::TestChannel& m_target;
    };

    test::TempDir root;
    std::filesystem::path program = root / "prog";
    std::filesystem::path exportDir = root / "export";
    WorkingDirs dirs = WorkingDirsIn(program);
    LiveSettings settings;
    test::FakeClock clock;
    test::TestChannel email;
};

TEST_F(CycleRunnerTest, RunsACycleWithTheChannelsItMakes) {
    test::writeFile(exportDir / "F1.txt", "x");
    CycleRunner runner(program, clock, testChannel());

    auto result = runner.run(settings, dirs);

    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->statusText,
              "10:15:00 Отправка файлов.\n10:15:00 Отправка файлов на Email завершена.");
    EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F1.txt"));
    EXPECT_EQ(clock.sleeps, 0);
}

// The resident program counts failures in a row from what each pass says of each channel.
TEST_F(CycleRunnerTest, TellsHowEachChannelFaredAndWhy) {
    using enum ChannelPass::Outcome;
    // In answer, true means delivered, false means refused, and an error brings its own message. A
    // settingsFault outweighs it: the fourth row has answer true and still expects Failed.
    struct Case {
        const char* name;
        bool fileQueued;
        std::expected<bool, TransferError> answer;
        std::optional<TransferError> settingsFault;
        ChannelPass expected;
    };
    const Case cases[] = {
        {"delivered", true, true, {}, {Delivered, "", false}},
        {"refused", true, false, {}, {Failed, "Соединение отклонено", false}},
        {"set-up fault",
         true,
         std::unexpected(TransferError{TransferError::Kind::Library, "no libcurl"}),
         {},
         {Failed, "no libcurl", false}},
        {"unusable settings",
         true,
         true,
         TransferError{TransferError::Kind::Setting, "Не указан адрес"},
         {Failed, "Не указан адрес", false}},
        {"nothing queued", false, false, {}, {NotTried, "", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused row leaves F1.txt in the queue, while the last row needs an empty queue to
        // expect NotTried. The folder is made again at once because a runner refuses to start
        // without its folders.
        std::filesystem::remove_all(dirs.forEmail);
        std::filesystem::create_directory(dirs.forEmail);
        if (c.fileQueued) test::writeFile(exportDir / "F1.txt", "x");
        email.answer = c.answer;
        email.settingsFault = c.settingsFault;
        CycleRunner runner(program, clock, testChannel());

        auto result = runner.run(settings, dirs);

        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(result->email, c.expected);
        // Delivery type 0 leaves FTP out, so its side of the result must keep the default value in
        // each row.
        EXPECT_EQ(result->ftp, ChannelPass{});
    }
}

TEST_F(CycleRunnerTest, AFileTheChannelHeldBackStaysQueuedAndThePassSaysSo) {
    test::writeFile(exportDir / "F1.txt", "x");
    test::writeFile(exportDir / "F2.txt", "y");
    email.holdsBack = {PathText::nativeOf("F2.txt")};
    CycleRunner runner(program, clock, testChannel());

    auto result = runner.run(settings, dirs);

    ASSERT_TRUE(result) << result.error().message;
    // Holding back one file does not fail the pass: F1.txt went, so the outcome is Delivered, and
    // the last field is true because F2.txt is still queued.
    EXPECT_EQ(result->email, (ChannelPass{ChannelPass::Outcome::Delivered, "", true}));
    EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F1.txt"));
    EXPECT_TRUE(std::filesystem::exists(dirs.forEmail / "F2.txt"));
    EXPECT_FALSE(std::filesystem::exists(dirs.sents / "F2.txt"));
}

TEST_F(CycleRunnerTest, ARequestWhileACycleRunsIsRefused) {
    test::writeFile(exportDir / "F1.txt", "x");
    CycleRunner runner(program, clock, testChannel());
    std::optional<std::expected<CycleResult, TransferError>> nested;
    // Calls the same runner on the same thread from inside its own delivery, when the outer cycle
    // is certainly under way. The inner call has to return an error at once; waiting for the outer
    // cycle to finish would never end.
    email.duringDelivery = [&] { nested = runner.run(settings, dirs); };

    auto outer = runner.run(settings, dirs);

    ASSERT_TRUE(outer) << outer.error().message;
    // There are two layers here: a filled optional proves that the callback ran, and the expected
    // inside it must then hold an error.
    ASSERT_TRUE(nested);
    ASSERT_FALSE(*nested);
    EXPECT_EQ(nested->error().kind, TransferError::Kind::LocalFile);
    // A single call means that the refused request did not get as far as the channel.
    EXPECT_EQ(email.calls.size(), 1u);
    // The flag is down again once the cycle is over.
    email.duringDelivery = nullptr;
    auto after = runner.run(settings, dirs);
    EXPECT_TRUE(after) << after.error().message;
}

TEST_F(CycleRunnerTest, RefusesToRunWithoutItsFolders) {
    CycleRunner runner(program, clock, testChannel());
    auto unset = runner.run(settings, std::nullopt);
    ASSERT_FALSE(unset);

    // Delivery type 0 does not send from this folder, yet a run without it is refused, and the
    // message must name it.
    std::filesystem::remove(dirs.forFtp);
    auto missing = runner.run(settings, dirs);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find(dirs.forFtp.string()), std::string::npos);
    // The refusal comes before anything is written to the log for the fake clock's day.
    EXPECT_FALSE(std::filesystem::exists(dirs.logs / "2024_03_05.txt"));
}

TEST_F(CycleRunnerTest, WaitsForACycleOfAnotherProcess) {
    test::writeFile(exportDir / "F1.txt", "x");
    auto held = FileLock::acquire(program / CycleRunner::kLockFileName);
    ASSERT_TRUE(held);
    // Kept in an optional so that reset can release the lock at a chosen moment.
    std::optional<FileLock> otherProcess(std::move(*held));
    CycleRunner runner(program, clock, testChannel());

    std::optional<std::expected<CycleResult, TransferError>> result;
    std::thread waiting([&] { result = runner.run(settings, dirs); });
    // This holds at any moment before the reset, however the threads are scheduled, so no sleep is
    // needed.
    EXPECT_TRUE(std::filesystem::exists(exportDir / "F1.txt"));
    // The release has to come before the join, since the thread is waiting for this lock. The join
    // in turn comes before result is read, because the thread writes it.
    otherProcess.reset();
    waiting.join();

    ASSERT_TRUE(result && *result);
    EXPECT_TRUE(std::filesystem::exists(dirs.sents / "F1.txt"));
}

TEST_F(CycleRunnerTest, ReadsTheSettleIntervalFromTheSettingsFile) {
    struct Case {
        const char* fileText;
        std::chrono::milliseconds interval;
    };
    // Section and key match in any letter case. A missing key, or a value that is no number, gives
    // 2 seconds, and a negative value such as -3 becomes 0.
    const Case cases[] = {{"[GENERAL]\r\nSettleSeconds=0\r\n", std::chrono::seconds(0)},
                          {"[general]\r\nsettleseconds=5\r\n", std::chrono::seconds(5)},
                          {"[GENERAL]\r\nDir=x\r\n", std::chrono::seconds(2)},
                          {"[GENERAL]\r\nSettleSeconds=soon\r\n", std::chrono::seconds(2)},
                          {"[GENERAL]\r\nSettleSeconds=-3\r\n", std::chrono::seconds(0)}};
    for (const auto& c : cases) {
        test::writeFile(program / "data.ini", c.fileText);
        LiveSettings loaded;
        ASSERT_TRUE(SettingsStore(program / "data.ini").LoadSettings(loaded));
        EXPECT_EQ(CycleRunner::settleInterval(loaded), c.interval) << c.fileText;
    }
}

}  // namespace
}  // namespace ferrybox
