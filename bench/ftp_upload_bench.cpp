// Uploads every file of a folder through the FTP channel, one delivery over one connection, and
// prints the seconds it took. bench/ftp_upload.sh compares that with the curl tool.
//   ftp_upload_bench PORT USER PASSWORD REMOTE_DIR FOLDER
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "transfer/ftp/ftp_channel.h"

int main(int argc, char** argv) {
    using namespace ferrybox;
    if (argc != 6) {
        std::fprintf(stderr, "usage: ftp_upload_bench PORT USER PASSWORD REMOTE_DIR FOLDER\n");
        return 2;
    }
    LiveSettings settings;
    settings.ftpServer = std::string("127.0.0.1:") + argv[1];
    settings.ftpLogin = argv[2];
    settings.ftpPassBox = argv[3];
    settings.ftpRemoteDir = argv[4];
    settings.ftpPassive = true;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[5])) files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    FtpChannel channel(settings, PasswordCodec());
    std::vector<std::string> log;
    auto start = std::chrono::steady_clock::now();
    auto delivered = channel.deliver(log, files, nullptr);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!delivered || !*delivered) {
        std::fprintf(stderr, "ftp_upload_bench: %s\n",
                     delivered ? log.back().c_str() : delivered.error().message.c_str());
        return 1;
    }
    std::printf("%.6f\n", took.count());
    return 0;
}
