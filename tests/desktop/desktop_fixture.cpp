/*
 * Builds the shell over a standing clock and a fake send cycle, and lets a test hold the worker
 * thread at a chosen point. The constructor fills m_state and m_services; a test changes them or
 * m_cycle and then makes the shell. A cycle counts itself, runs duringRun, waits at the gate and
 * returns the fields of HeldCycle.
 */
#include "desktop_fixture.h"

#include <QTest>

#include "app/resolve_shortcut_paths.h"
#include "app/working_dirs_setup.h"
#include "desktop/message_box.h"
#include "settings/settings_store.h"

namespace ferrybox::test {

void Gate::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void Gate::release() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

void Gate::pass() {
    std::unique_lock lock(m_mutex);
    // Returns at once when the gate is open; the predicate also covers a release that came before
    // the wait and a spurious wake-up.
    m_released.wait(lock, [this] { return !m_held; });
}

DesktopServices::CycleFunction HeldCycle::function() {
    return [this](const LiveSettings&, const std::optional<WorkingDirs>&,
                  ProgressSink* progress) -> std::expected<CycleResult, AppError> {
        // Counted before the wait, so a test can see that the cycle is running while the gate
        // still holds it.
        ++started;
        if (duringRun) duringRun(progress);
        gate.pass();
        if (failure) return std::unexpected(AppError{AppError::Kind::JobFailed, *failure});
        return CycleResult{.statusText = status,
                           .email = email,
                           .ftp = ftp,
                           .stopReason = stopReason,
                           .queueFailure = {},
                           .unwrittenLog = unwrittenLog};
    };
}

DesktopTest::DesktopTest() {
    m_state.programDir = m_dir.path();
    m_state.shortcuts =
        ResolveShortcutPaths(m_dir / "bin" / "ferrybox", {m_dir / "autostart", m_dir / "Desktop"});
    EXPECT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(m_state.settings));
    m_state.settingsLoaded = true;
    m_state.dirs = WorkingDirsIn(m_dir.path());
    EXPECT_TRUE(CreateWorkingDirs(*m_state.dirs));
    m_services.clock = &m_clock;
    m_services.sendCycle = m_cycle.function();
    MessageBox::clearAnsweredBoxes();
}

DesktopTest::~DesktopTest() {
    // The gate opens first: a held cycle would keep the shell busy and the wait below would run to
    // its limit.
    m_cycle.gate.release();
    if (m_shell) waitForIdle();
    EXPECT_FALSE(MessageBox::answersPending()) << "a box the test answered never came";
    MessageBox::clearPendingAnswers();
    m_shell.reset();
}

void DesktopTest::makeShell() {
    m_shell = std::make_unique<DesktopShell>(m_state, m_services);
    QObject::connect(m_shell.get(), &DesktopShell::finished, [this] { m_finished = true; });
}

void DesktopTest::startShell(RunMode mode, bool trayAvailable) {
    m_state.runMode = mode;
    makeShell();
    m_shell->start(trayAvailable);
}

bool DesktopTest::waitFor(const std::function<bool()>& condition) {
    // The limit only keeps a broken test from hanging; nothing is measured.
    return QTest::qWaitFor(condition, 30000);
}

bool DesktopTest::waitForIdle() {
    return waitFor([this] { return !m_shell->jobs().busy(); });
}

}  // namespace ferrybox::test
