// Queues a batch of new files through one send cycle and moves the same batch with cp and rm,
// and prints table rows: | what | ferrybox | baseline | ratio |.
//   queue_bench COUNT SIZE_BYTES WORK_FOLDER
// With one channel selected the cycle moves each file into its queue; with both it copies each
// file into two queues and brings the copies to the disk before deleting the originals, so that
// row also compares with cp + sync -f + rm, which gives the same guarantee.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system_clock.h"
#include "settings/settings_store.h"
#include "transfer/delivery_channel.h"
#include "transfer/send_cycle.h"

namespace {

using namespace ferrybox;
using Seconds = std::chrono::duration<double>;

// Selected but never delivering, so the cycle's work is the queueing alone.
class NotDelivering final : public DeliveryChannel {
public:
    std::expected<bool, TransferError> deliver(SendLog&, const FolderFiles&,
                                               ProgressSink*) override {
        return false;
    }
};

void makeFiles(const std::filesystem::path& folder, int count, std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('A' + i % 23);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "F%06d.dbf", i);
        std::ofstream(folder / name, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(size));
    }
}

void resetFolder(const std::filesystem::path& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

Seconds timeCycle(const std::filesystem::path& work, int count, std::size_t size,
                  DeliveryType deliveryType) {
    auto program = work / "prog";
    WorkingDirs dirs{program / "Logs", program / "Sents", program / "ForEmail", program / "ForFTP"};
    for (const auto& folder :
         {dirs.logs, dirs.sents, dirs.forEmail, dirs.forFtp, work / "export"}) {
        resetFolder(folder);
    }
    makeFiles(work / "export", count, size);
    SystemClock clock;
    NotDelivering email;
    NotDelivering ftp;
    SettingsStore store(program / "data.ini");
    auto start = std::chrono::steady_clock::now();
    auto status = SendCycle({.dirs = dirs,
                             .exportDir = (work / "export").string(),
                             .deliveryType = deliveryType,
                             .emailChannel = &email,
                             .ftpChannel = &ftp,
                             .settingsStore = &store,
                             .clock = clock,
                             .settleInterval = {},
                             .progress = nullptr})
                      .run();
    Seconds elapsed = std::chrono::steady_clock::now() - start;
    if (!status) {
        std::fprintf(stderr, "queue_bench: %s\n", status.error().message.c_str());
        std::exit(1);
    }
    if (!std::filesystem::is_empty(work / "export")) {
        std::fprintf(stderr, "queue_bench: the cycle left files in the export folder\n");
        std::exit(1);
    }
    return elapsed;
}

// queues: how many folders get a copy; flush: whether the copies are brought to the disk before
// the originals go.
Seconds timeCopyAndRemove(const std::filesystem::path& work, int count, std::size_t size,
                          int queues, bool flush) {
    resetFolder(work / "export");
    std::string command = "cd '" + work.string() + "'";
    for (int queue = 0; queue < queues; ++queue) {
        std::string folder = "queue" + std::to_string(queue);
        resetFolder(work / folder);
        command += " && cp -- export/* " + folder + "/";
    }
    if (flush) command += " && sync -f export";
    command += " && rm -- export/*";
    makeFiles(work / "export", count, size);
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "queue_bench: cp and rm failed\n");
        std::exit(1);
    }
    return std::chrono::steady_clock::now() - start;
}

std::string describeSize(std::size_t size) {
    if (size >= 1024 * 1024) return std::to_string(size / (1024 * 1024)) + " MB";
    if (size >= 1024) return std::to_string(size / 1024) + " KB";
    return std::to_string(size) + " B";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: queue_bench COUNT SIZE_BYTES WORK_FOLDER\n");
        return 2;
    }
    int count = std::atoi(argv[1]);
    auto size = static_cast<std::size_t>(std::atoll(argv[2]));
    std::filesystem::path work = argv[3];

    // The best of three runs on each side, taken in turn, so that none gets a warmer cache.
    Seconds oneChannel = Seconds::max(), bothChannels = Seconds::max();
    Seconds copyOnce = Seconds::max(), copyTwice = Seconds::max(),
            copyTwiceFlushed = Seconds::max();
    for (int round = 0; round < 3; ++round) {
        oneChannel = std::min(oneChannel, timeCycle(work, count, size, DeliveryType::Ftp));
        copyOnce = std::min(copyOnce, timeCopyAndRemove(work, count, size, 1, false));
        bothChannels =
            std::min(bothChannels, timeCycle(work, count, size, DeliveryType::FtpAndEmail));
        copyTwice = std::min(copyTwice, timeCopyAndRemove(work, count, size, 2, false));
        copyTwiceFlushed =
            std::min(copyTwiceFlushed, timeCopyAndRemove(work, count, size, 2, true));
    }
    std::filesystem::remove_all(work);

    std::string files = std::to_string(count) + " files of " + describeSize(size);
    auto row = [](const std::string& what, Seconds ferrybox, Seconds baseline,
                  const char* target = "") {
        std::printf("| %s | %.3f s | %.3f s | %.2f%s |\n", what.c_str(), ferrybox.count(),
                    baseline.count(), ferrybox.count() / baseline.count(), target);
    };
    row("queue " + files + " for one channel, against cp + rm", oneChannel, copyOnce);
    row("queue " + files + " for both channels, against cp to two folders + rm", bothChannels,
        copyTwice);
    row("queue " + files + " for both channels, against cp to two folders + sync -f + rm",
        bothChannels, copyTwiceFlushed, "; target <= 1.1");
    return 0;
}
