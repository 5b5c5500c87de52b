// Whoever can write into the export folder (often a shared folder) swaps a file for a link to a
// file of the program's user, or for a pipe, again and again while real one-shot passes run:
// nothing from outside the export folder reaches a queue or the archive, and every pass ends.
// The exact moment between the listing and the opening is hit in the send-cycle tests; here the
// swaps run freely, for a bounded number of passes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

#include "program_folder_run.h"
#include "support/temp_dir.h"

namespace ferrybox {
namespace {

using namespace std::chrono_literals;

constexpr int kPasses = 25;
constexpr char kPublic[] = "exported by the accounting program";

struct SwapCase {
    friend void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    int deliveryType;
    bool pipe;  // false: a symbolic link
};

// Renames things over F1.txt until told to stop: the exported file, then the hostile entry.
class Swapper {
public:
    Swapper(std::filesystem::path exportDir, std::filesystem::path secret, bool pipe)
        : m_export(std::move(exportDir)), m_secret(std::move(secret)), m_pipe(pipe) {
        m_thread = std::thread([this] { run(); });
    }
    ~Swapper() {
        m_stop = true;
        m_thread.join();
    }

private:
    void run() {
        auto target = m_export / "F1.txt";
        std::error_code ignored;
        while (!m_stop) {
            test::writeFile(m_export / "swap.file", kPublic);
            std::filesystem::rename(m_export / "swap.file", target, ignored);
            std::filesystem::remove(m_export / "swap.other", ignored);
            if (m_pipe) {
                ::mkfifo((m_export / "swap.other").c_str(), 0666);
            } else {
                std::filesystem::create_symlink(m_secret, m_export / "swap.other", ignored);
            }
            std::filesystem::rename(m_export / "swap.other", target, ignored);
        }
    }

    std::filesystem::path m_export;
    std::filesystem::path m_secret;
    bool m_pipe;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class ExportSwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(ExportSwap, NothingFromOutsideTheExportFolderIsTakenAndEveryPassEnds) {
    test::ProgramFolderRun program;
    test::TempDir elsewhere;
    auto secret = elsewhere / "secret.txt";
    test::writeFile(secret, "a file of the program's user, outside the export folder");
    // Both channels fail at once (nothing listens), so everything taken stays in its queue.
    test::writeFile(program.programDir() / "data.ini",
                    "[GENERAL]\r\nDir=" + program.exportDir().string() +
                        "\r\nTipUpload=" + std::to_string(GetParam().deliveryType) +
                        "\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:1\r\n"
                        "[SMTP]\r\nSERVER=127.0.0.1:1\r\nTO=office@example.test\r\n"
                        "FROM=branch@example.test\r\n");

    {
        Swapper swapper(program.exportDir(), secret, GetParam().pipe);
        for (int pass = 0; pass < kPasses; ++pass) {
            SCOPED_TRACE(pass);
            program.start();
            // A pass held by a pipe would never end; a generous bound ends the test instead.
            auto status = program.waitUntil(std::chrono::steady_clock::now() + 60s);
            ASSERT_TRUE(status) << "the pass did not end\n" << program.errors();
            // 3: the queue waits for the channels; 0: nothing was queued yet.
            EXPECT_TRUE(*status == 3 || *status == 0) << *status << program.errors();
        }
    }

    for (const char* folder : {"ForFTP", "ForEmail", "Sents"}) {
        SCOPED_TRACE(folder);
        for (const auto& entry : std::filesystem::directory_iterator(program.queue(folder))) {
            EXPECT_TRUE(entry.is_regular_file() && !entry.is_symlink()) << entry.path();
            if (entry.is_regular_file()) {
                EXPECT_EQ(test::readFile(entry.path()), kPublic);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LinksAndPipes, ExportSwap,
                         ::testing::Values(SwapCase{"LinkOneQueue", 1, false},
                                           SwapCase{"LinkTwoQueues", 2, false},
                                           SwapCase{"PipeOneQueue", 1, true},
                                           SwapCase{"PipeTwoQueues", 2, true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ferrybox
