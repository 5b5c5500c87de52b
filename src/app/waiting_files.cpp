/*
 * Counts the files waiting in the e-mail and FTP folders and words the result in Russian, with the
 * noun form each number needs.
 */
#include "app/waiting_files.h"

#include "transfer/collect_files.h"

namespace ferrybox {

std::string FileCountText(std::size_t count) {
    std::size_t lastTwo = count % 100;
    std::size_t last = count % 10;
    const char* noun = "файлов";
    // 11 to 14 keep the default form whatever their last digit: 112 gives lastTwo 12 and stays
    // "файлов", while 22 gets "файла".
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) noun = "файл";
        if (last >= 2 && last <= 4) noun = "файла";
    }
    return std::to_string(count) + " " + noun;
}

std::string WaitingFilesText(const WorkingDirs& dirs) {
    struct Queue {
        const char* channel;
        std::size_t count;
    };
    const Queue queues[] = {{"Email", CollectFiles(dirs.forEmail).files.size()},
                            {"FTP", CollectFiles(dirs.forFtp).files.size()}};
    std::string text;
    for (const Queue& queue : queues) {
        if (queue.count == 0) continue;
        text += text.empty() ? "Ждут отправки: " : ", ";
        text += std::string(queue.channel) + " — " + FileCountText(queue.count);
    }
    return text.empty() ? text : text + ".";
}

}  // namespace ferrybox
