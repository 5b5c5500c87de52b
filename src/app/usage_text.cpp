#include "app/usage_text.h"

#include "build_config.h"
#include "platform/path_text.h"

namespace ferrybox {

namespace {

#ifdef _WIN32
constexpr const char* kFilesText =
    "Files: data.ini, Logs\\, ForEmail\\, ForFTP\\, Sents\\, Temp\\ in the program\n"
    "folder, now ";
constexpr const char* kFolderRuleText =
    "  FERRYBOX_HOME names the program folder; without it a copy in a folder of\n"
    "  its own keeps its files beside itself, a copy under Program Files or in a\n"
    "  folder its user may not write in %LOCALAPPDATA%\\ferrybox.\n";
// No manual pages on Windows.
constexpr const char* kManualText = "";
#else
constexpr const char* kFilesText =
    "Files: data.ini, Logs/, ForEmail/, ForFTP/, Sents/, Temp/ in the program\n"
    "folder, now ";
constexpr const char* kFolderRuleText =
    "  FERRYBOX_HOME names the program folder; without it a copy in a folder of\n"
    "  its own keeps its files beside itself, an installed copy in\n"
    "  $XDG_DATA_HOME/ferrybox (~/.local/share/ferrybox).\n";
constexpr const char* kManualText = "See ferrybox(1).\n";
#endif

}  // namespace

std::string UsageText(const std::filesystem::path& programFolder) {
    return std::string(
               "Usage: ferrybox [/SETUP] [-v]\n"
               "       ferrybox --help | --version | --encode-password\n"
               "\n"
               "Delivers the accounting files of the export folder to head office by "
               "e-mail\n"
               "and/or FTP, archives them and writes a daily send log.\n"
               "\n"
               "  /SETUP         open the settings window (also shown without data.ini)\n"
               "  (nothing else) one send pass, then exit; the first instance stays in "
               "the tray\n"
               "                 when it starts with the system and a desktop is "
               "present\n"
               "  -v, --verbose  also write the pass's log lines to standard error\n"
               "  -h, --help     show this help and exit\n"
               "  -V, --version  show the version and exit\n"
               "  --encode-password\n"
               "                 read a password from standard input and print its "
               "stored\n"
               "                 form for data.ini\n"
               "\n") +
           kFilesText + PathText::of(programFolder) + "\n" + kFolderRuleText +
           "\n"
           "Exit status: 0 every channel delivered or had nothing to deliver;\n"
           "1 start-up error or a fault that ended the pass; 2 settings window asked for\n"
           "without a desktop; 3 a channel failed (its files stay queued); 4 the pass\n"
           "could take nothing new (export folder missing or refused, data.ini not\n"
           "writable); 64 unknown option.\n" +
           kManualText;
}

std::string VersionLine() {
    return std::string(build::kProductName) + " " + build::kVersion + "\n";
}

}  // namespace ferrybox
