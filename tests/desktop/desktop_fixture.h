#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/startup_state.h"
#include "desktop/desktop_shell.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace ferrybox::test {

class StandingClock final : public Clock {
public:
    LocalDateTime current{CivilDate{2024, 3, 5}, TimeOfDay{10, 0, 0}, 0};
    LocalDateTime now() const override { return current; }
    void sleepFor(std::chrono::milliseconds) override {}
};

// Keeps a worker job waiting as long as a test likes, as a long delivery would.
class Gate {
public:
    void hold();
    void release();
    void pass();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
};

// A send cycle that waits at the gate; it counts its runs and returns a fixed status.
class HeldCycle {
public:
    Gate gate;
    std::atomic<int> started{0};
    std::string status = "Отправлено файлов: 1";
    // Set: the cycle ends with this error instead of the status.
    std::optional<std::string> failure;
    // What each channel's queue came to; set only while no cycle runs.
    ChannelPass email;
    ChannelPass ftp;
    // Set: the pass could not start its work, for this reason.
    std::string stopReason;
    // Set: the send log could not be written; its reason, then the lines it lacks.
    std::string unwrittenLog;
    // Runs on the worker before the cycle waits.
    std::function<void(ProgressSink*)> duringRun;

    DesktopServices::CycleFunction function();
};

// A program folder in a temporary folder with its working folders, the settings loaded from it
// (no data.ini: the defaults), shortcuts under it, and the shell built on fake services.
class DesktopTest : public ::testing::Test {
protected:
    DesktopTest();
    ~DesktopTest() override;

    void makeShell();
    void startShell(RunMode mode, bool trayAvailable = true);
    // Runs the event loop until the condition holds; false when it never did.
    static bool waitFor(const std::function<bool()>& condition);
    bool waitForIdle();

    template <typename Widget>
    Widget* find(const char* name) {
        auto* widget = m_shell->window().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TempDir m_dir;
    StandingClock m_clock;
    HeldCycle m_cycle;
    DesktopServices m_services;
    StartupState m_state;
    std::unique_ptr<DesktopShell> m_shell;
    bool m_finished = false;
};

}  // namespace ferrybox::test
