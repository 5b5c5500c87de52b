#pragma once

#include <string>

#include "transfer/working_dirs.h"

namespace ferrybox {

// How many files wait in each channel's queue, for the tray hint while passes fail: the pass's
// own status ("Файлы на отправку отсутствуют") speaks of the export folder only and would read
// as if nothing were left. Empty when both queues are empty.
std::string WaitingFilesText(const WorkingDirs& dirs);

// "1 файл", "3 файла", "11 файлов".
std::string FileCountText(std::size_t count);

}  // namespace ferrybox
