#include "platform/default_export_folder.h"

namespace ferrybox {

// Where the accounting program of the branch offices writes its files.
std::string DefaultExportFolder::path() { return "C:\\export"; }

}  // namespace ferrybox
