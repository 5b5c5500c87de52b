/*
 * Builds the texts for the help and version options as strings and leaves printing to the caller.
 * The help is a fixed text with the folder list, the actual program folder and two
 * system-dependent passages set into it.
 */
#include "app/usage_text.h"

#include "build_config.h"
#include "platform/path_text.h"
#include "platform/system_help_text.h"

namespace ferrybox {

namespace {

// The folder names as this system writes them.
std::string filesText() {
    // The preferred separator is a wide character on Windows, hence the cast to char before it
    // joins a narrow string.
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    std::string text = "Files: data.ini";
    // With "/" as separator the result reads "Files: data.ini, Logs/, ForEmail/, ForFTP/, Sents/,
    // Temp/ in the program", then "folder, now " on the next line, ready for the path that
    // UsageText() appends.
    for (const char* folder : {"Logs", "ForEmail", "ForFTP", "Sents"})
        text += std::string(", ") + folder + separator;
    return text + ", Temp" + separator + " in the program\nfolder, now ";
}

}  // namespace

std::string UsageText(const std::filesystem::path& programFolder) {
    // Lines are wrapped by hand, and the exit codes near the end are plain text: a change to
    // ExitStatus or to the options must be repeated here.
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
           filesText() + PathText::of(programFolder) + "\n" +
           std::string(SystemHelpText::programFolderRule()) +
           "\n"
           "Exit status: 0 every channel delivered or had nothing to deliver;\n"
           "1 start-up error or a fault that ended the pass; 2 settings window asked for\n"
           "without a desktop; 3 a channel failed (its files stay queued); 4 the pass\n"
           "could take nothing new (export folder missing or refused, data.ini not\n"
           "writable); 64 unknown option.\n" +
           std::string(SystemHelpText::manualReference());
}

// The first part is made a std::string so that + joins text; two plain character pointers could
// not be added.
std::string VersionLine() {
    return std::string(build::kProductName) + " " + build::kVersion + "\n";
}

}  // namespace ferrybox
