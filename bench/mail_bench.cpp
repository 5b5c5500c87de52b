// Mails the files given on the command line as one message through the e-mail channel, the
// way a send cycle does, to the SMTP server named first. Exit status 0 when delivered.
#include <iostream>

#include "transfer/email/email_channel.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: mail_bench HOST:PORT FILE...\n";
        return 2;
    }
    ferrybox::LiveSettings settings;
    settings.smtpServer = argv[1];
    settings.emailFrom = "branch@example.test";
    settings.emailTo = "office@example.test";
    std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    std::vector<std::string> log;
    auto delivered = ferrybox::EmailChannel(settings, ferrybox::PasswordCodec("Bench1"))
                         .deliver(log, files, nullptr);
    if (delivered && *delivered) return 0;
    for (const auto& line : log) std::cerr << line << "\n";
    return 1;
}
