/*
 * Drives the whole desktop shell through its windows, tray and timer handlers, with fake services
 * behind it. A typical test prepares m_state, m_cycle or m_services, starts the shell in one run
 * mode, acts, and then reads the widgets, the tray's last texts and the boxes that were answered.
 * Answers are queued before the step that raises the box, and a gate keeps the worker busy while
 * the GUI thread is examined. The shell works on the fixture's m_state itself, so edits show there
 * and outlive one shell.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "desktop/about_box.h"
#include "desktop/app_icons.h"
#include "desktop/hint_progress.h"
#include "desktop/message_box.h"
#include "desktop/run_guarded.h"
#include "desktop/settings_file_watcher.h"
#include "desktop/timer_change.h"
#include "desktop_fixture.h"
#include "platform/path_text.h"
#include "settings/settings_store.h"

namespace ferrybox::test {
namespace {

using Shell = DesktopTest;

// Reads data.ini through a store of its own, so it tells what is on disk and not what the running
// shell holds in m_state. A missing file gives the empty default.
std::string savedRecipient(const std::filesystem::path& programDir) {
    LiveSettings saved;
    EXPECT_TRUE(SettingsStore(programDir / "data.ini").LoadSettings(saved));
    return saved.emailTo;
}

enum class CloseBy { CloseButton, TrayExit, TitleBarCloseBox };

// saved speaks of data.ini and editKept of the settings in memory; Yes gives both, No neither, and
// Cancel keeps the edit in memory only.
struct PromptCase {
    const char* name;
    CloseBy by;
    QMessageBox::StandardButton answer;
    bool saved;
    bool editKept;
    bool windowVisible;
    bool programEnded;
};

// The way of closing and the answer act separately: the answer settles the fate of the edit, the
// way decides whether the program goes on hidden or ends. Cancel stops either and leaves the
// window open.
TEST_F(Shell, UnsavedChangesBringTheClosePrompt) {
    const PromptCase cases[] = {
        {"Close, Yes", CloseBy::CloseButton, QMessageBox::Yes, true, true, false, false},
        {"Close, No", CloseBy::CloseButton, QMessageBox::No, false, false, false, false},
        {"Close, Cancel", CloseBy::CloseButton, QMessageBox::Cancel, false, true, true, false},
        {"Exit, Yes", CloseBy::TrayExit, QMessageBox::Yes, true, true, false, true},
        {"Exit, No", CloseBy::TrayExit, QMessageBox::No, false, false, false, true},
        {"Exit, Cancel", CloseBy::TrayExit, QMessageBox::Cancel, false, true, true, false},
        {"close box, No", CloseBy::TitleBarCloseBox, QMessageBox::No, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "Close, Yes" case writes this file; left in place, it would make the next case find
        // the new address on disk, where No must leave none.
        std::filesystem::remove(m_dir / "data.ini");
        m_finished = false;
        startShell(RunMode::Settings);
        MessageBox::clearAnsweredBoxes();
        QTest::keyClicks(find<QLineEdit>("EditEmailTo"), "new@example.org");
        // The close box first asks whether to end the program at all.
        if (c.by == CloseBy::TitleBarCloseBox) MessageBox::setNextAnswer(QMessageBox::Yes);
        // Answers are used in the order they are queued, so for the title bar's close box the Yes
        // above goes to the first question and this one to the save prompt.
        MessageBox::setNextAnswer(c.answer);
        switch (c.by) {
            case CloseBy::CloseButton:
                find<QAbstractButton>("BitBtn3")->click();
                break;
            case CloseBy::TrayExit:
                m_shell->exitProgram();
                break;
            case CloseBy::TitleBarCloseBox:
                m_shell->window().close();
                break;
        }
        ASSERT_EQ(MessageBox::answeredBoxes().size(), c.by == CloseBy::TitleBarCloseBox ? 2 : 1);
        // The save prompt is the last box in each case, also where the question about ending came
        // before it.
        const auto& box = MessageBox::answeredBoxes().back();
        EXPECT_EQ(box.text, "Настройки были изменены! Сохранить?");
        EXPECT_EQ(box.title, "Сохранить");
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(savedRecipient(m_dir.path()), c.saved ? "new@example.org" : "");
        EXPECT_EQ(m_state.settings.emailTo, c.editKept ? "new@example.org" : "");
        EXPECT_EQ(m_shell->window().isVisible(), c.windowVisible);
        EXPECT_EQ(m_finished, c.programEnded);
        // m_state outlives the shell, so the typed address is cleared or it would stand in the
        // next case's window.
        m_state.settings.emailTo.clear();
        m_shell.reset();
    }
}

struct CloseBoxCase {
    const char* name;
    QMessageBox::StandardButton answer;
    bool ended;
};

// Nothing is edited here, so the question about ending is the only box and no save prompt follows
// a Yes.
TEST_F(Shell, TheCloseBoxAsksBeforeTheProgramStopsSending) {
    const CloseBoxCase cases[] = {{"No keeps the program", QMessageBox::No, false},
                                  {"Yes ends it", QMessageBox::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_finished = false;
        MessageBox::clearAnsweredBoxes();
        startShell(RunMode::Settings);
        MessageBox::setNextAnswer(c.answer);
        m_shell->window().close();
        ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
        const auto& box = MessageBox::answeredBoxes().front();
        EXPECT_EQ(box.text, "Завершить программу? Файлы перестанут отправляться.");
        EXPECT_EQ(m_finished, c.ended);
        EXPECT_EQ(m_shell->window().isVisible(), !c.ended);
        m_shell.reset();
    }
    // Close hides the window as before and asks nothing.
    m_finished = false;
    MessageBox::clearAnsweredBoxes();
    startShell(RunMode::Settings);
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_FALSE(m_finished);
}

TEST_F(Shell, ExitWithoutChangesEndsAtOnce) {
    startShell(RunMode::Settings);
    m_shell->exitProgram();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_TRUE(m_finished);
}

TEST_F(Shell, TrayMenuHasItsItemsWithSendAsDefault) {
    startShell(RunMode::Resident);
    QMenu* menu = m_shell->tray().menu();
    struct Item {
        const char* name;
        const char* text;
        int image;
    };
    const Item expected[] = {{"N4", "Отправ&ить", AppIcons::Email},
                             {"N5", "&Журнал", AppIcons::Log},
                             {"N2", "&Настройки", AppIcons::Settings},
                             {"N3", "О &программе...", AppIcons::About},
                             {"N1", "&Выход", AppIcons::Exit}};
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), std::ssize(expected));
    for (int i = 0; i < std::ssize(expected); ++i) {
        EXPECT_EQ(actions[i]->objectName(), expected[i].name);
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(expected[i].text));
        EXPECT_EQ(actions[i]->property("imageIndex").toInt(), expected[i].image);
        // The index alone would not show that the icon was set, so its pixels are compared too.
        EXPECT_EQ(actions[i]->icon().pixmap(16).toImage(),
                  AppIcons::imagePixmap(expected[i].image, 16).toImage())
            << expected[i].name;
        EXPECT_EQ(actions[i]->font().bold(), i == 0);
    }
    EXPECT_EQ(menu->defaultAction(), actions[0]);
}

TEST_F(Shell, HintAndBalloonAreCut) {
    m_state.runMode = RunMode::Resident;
    // makeShell and start are called apart, because the hint before the first cycle can be seen
    // only between them.
    makeShell();
    EXPECT_EQ(m_shell->tray().hint(), "Отправка еще не производилась.");
    m_shell->start(true);
    EXPECT_EQ(m_shell->tray().hint(), "Идёт отправка…");
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_shell->tray().hint(), QString::fromStdString(m_cycle.status));

    const QString longText = QString(300, QChar(u'ж'));
    m_shell->tray().setHint(longText);
    // The status is kept whole (it comes back after a failed pass); the tooltip is cut.
    EXPECT_EQ(m_shell->tray().hint(), longText);
    // 126 characters and the ellipsis make 127. The balloon below is cut at 255 and gets no
    // ellipsis.
    EXPECT_EQ(m_shell->tray().toolTip(), longText.left(126) + "…");
    m_shell->tray().showReminder(longText);
    EXPECT_EQ(m_shell->tray().lastBalloonText(), longText.left(255));
}

struct CutCase {
    const char* name;
    QString text;
    QString shown;
};

TEST_F(Shell, TheHintIsCutAtAWordWithAnEllipsis) {
    // One sentence with its blank is 44 characters, 176 in all. Two of them take 88, and the third
    // reaches 119 with "не"; the next word would end at 131, past 127, so the cut falls before it.
    const QString words = QString("Директория /home/user/export не существует! ").repeated(4);
    // The emoji takes two UTF-16 units, the 127th and 128th, so a plain cut after 127 units would
    // leave half of it.
    const QString wide = QString(126, QChar(u'a')) + QString::fromUtf8("😀") + "tail";
    const CutCase cases[] = {
        {"fits", QString(127, QChar(u'ж')), QString(127, QChar(u'ж'))},
        {"cut before the word that does not fit, its blank and punctuation", words,
         "Директория /home/user/export не существует! Директория /home/user/export не "
         "существует! Директория /home/user/export не…"},
        {"one long word is cut inside it", QString(200, QChar(u'ж')),
         QString(126, QChar(u'ж')) + "…"},
        // A character outside the basic plane counts once and is never cut in half.
        {"a pair of halves stays whole", wide, QString(126, QChar(u'a')) + "…"},
    };
    for (const auto& c : cases) {
        QString shown = cutAtWord(c.text, TrayIcon::kHintLength);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_LE(shown.size(), TrayIcon::kHintLength) << c.name;
    }
}

struct ReminderCase {
    const char* name;
    const char* dataIni;  // nullptr: no file
    TimeOfDay now;
    bool shown;
};

// The shell is started once and the file changes under it, so each result must come from reading
// data.ini at that tick. Now holds the day and IS the flag: 05.03.2024 with IS=1 silences the
// reminder, with IS=0 it does not.
TEST_F(Shell, ReminderReadsTheSendRecordAtEveryTick) {
    // The clock stands on 5 March 2024; the reminder time is the default 17:00:00.
    const ReminderCase cases[] = {
        {"no file, after the time", nullptr, {17, 0, 1}, true},
        {"no file, exactly at the time", nullptr, {17, 0, 0}, false},
        {"sent today", "[GENERAL]\r\nNow=05.03.2024\r\nIS=1\r\n", {18, 0, 0}, false},
        {"sent yesterday", "[GENERAL]\r\nNow=04.03.2024\r\nIS=1\r\n", {18, 0, 0}, true},
        {"IS false by hand", "[GENERAL]\r\nNow=05.03.2024\r\nIS=0\r\n", {18, 0, 0}, true},
    };
    startShell(RunMode::Resident);
    for (const auto& c : cases) {
        std::filesystem::remove(m_dir / "data.ini");
        if (c.dataIni != nullptr) writeFile(m_dir / "data.ini", c.dataIni);
        m_clock.current.time = c.now;
        m_clock.current.millisecond = 0;
        // An empty reminder wipes the last balloon text, so a tick that shows nothing is told from
        // the case before it.
        m_shell->tray().showReminder(QString());
        m_shell->onReminderTimer();
        QString expected = c.shown ? QString::fromStdString(m_state.settings.reminderMessage) : "";
        EXPECT_EQ(m_shell->tray().lastBalloonText(), expected) << c.name;
    }
}

// The text comes from the memo as typed, before any save. At 18:00 and without a data.ini the
// reminder is due.
TEST_F(Shell, ReminderShowsTheUnsavedMessage) {
    startShell(RunMode::Settings);
    m_clock.current.time = {18, 0, 0};
    auto* memo = m_shell->window().findChild<QPlainTextEdit*>("MemoMess");
    memo->setPlainText("Новый текст");
    m_shell->onReminderTimer();
    EXPECT_EQ(m_shell->tray().lastBalloonText(), "Новый текст");
}

TEST_F(Shell, SettingsChosenWhileOpenChangesNothing) {
    startShell(RunMode::Settings);
    auto* to = find<QLineEdit>("EditEmailTo");
    QTest::keyClicks(to, "edit");
    find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    m_shell->showSettings();
    EXPECT_EQ(to->text(), "edit");
    EXPECT_EQ(find<QTabWidget>("PageControl1")->currentIndex(), 1);
    EXPECT_TRUE(m_shell->window().isVisible());
}

TEST_F(Shell, ACycleAskedForWhileOneRunsIsSkippedAndTheWindowStaysResponsive) {
    // Turns true if the tick of the check timer below gets as far as an update check, which it
    // must not while a cycle runs.
    bool updateChecked = false;
    m_services.checkForUpdate = [&]() -> std::expected<bool, AppError> {
        updateChecked = true;
        return false;
    };
    m_cycle.duringRun = [](ProgressSink* progress) {
        progress->fileStarted("FTP", 2, 5, "/export/F1.TXT");
    };
    m_cycle.gate.hold();
    startShell(RunMode::Settings);
    ASSERT_TRUE(m_shell->startSendCycle());
    // The job starts on another thread; the count tells that it is there, and the gate keeps it
    // there for the checks that follow.
    ASSERT_TRUE(waitFor([this] { return m_cycle.started == 1; }));

    // The GUI thread goes on: the progress reaches the hint, events are handled, and every
    // command answers while the cycle is held.
    EXPECT_TRUE(
        waitFor([this] { return m_shell->tray().hint() == "Отправка FTP: файл 2 из 5 (F1.TXT)"; }));
    bool eventHandled = false;
    QTimer::singleShot(0, [&] { eventHandled = true; });
    EXPECT_TRUE(waitFor([&] { return eventHandled; }));
    // A direct start is refused with false, sendNow gives a notice, and the check timer's tick is
    // dropped.
    EXPECT_FALSE(m_shell->startSendCycle());
    m_shell->sendNow();
    EXPECT_EQ(m_shell->tray().lastNoticeText(), "Отправка уже выполняется");
    m_shell->onCheckTimer();
    EXPECT_FALSE(find<QAbstractButton>("BitBtn2")->isEnabled());
    EXPECT_FALSE(find<QAbstractButton>("BitBtn4")->isEnabled());
    m_clock.current.time = {18, 0, 0};
    m_shell->onReminderTimer();
    EXPECT_FALSE(m_shell->tray().lastBalloonText().isEmpty());
    QTest::keyClicks(find<QLineEdit>("EditEmailTo"), "typed");
    EXPECT_EQ(m_state.settings.emailTo, "typed");

    m_cycle.gate.release();
    ASSERT_TRUE(waitForIdle());
    // Still one run and no update check: the requests made meanwhile were dropped, not put off
    // until the cycle ended.
    EXPECT_EQ(m_cycle.started, 1);
    EXPECT_FALSE(updateChecked);
    EXPECT_EQ(m_shell->tray().hint(), QString::fromStdString(m_cycle.status));
    EXPECT_TRUE(find<QAbstractButton>("BitBtn2")->isEnabled());
}

TEST_F(Shell, AFailedCycleShowsItsErrorAndGivesBackTheHint) {
    m_cycle.failure = "Cannot write the send log";
    m_cycle.duringRun = [](ProgressSink* progress) {
        progress->fileStarted("Email", 1, 1, "/export/Z1.TXT");
    };
    m_cycle.gate.hold();
    startShell(RunMode::Settings);
    ASSERT_TRUE(m_shell->startSendCycle());
    // The progress text must have replaced the hint first, or the check at the end could not tell
    // that the old text came back.
    EXPECT_TRUE(waitFor([this] { return m_shell->tray().hint().startsWith("Отправка письма"); }));
    MessageBox::setNextAnswer(QMessageBox::Ok);
    m_cycle.gate.release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().icon, QMessageBox::Critical);
    EXPECT_EQ(MessageBox::answeredBoxes().front().text, "Cannot write the send log");
    // No cycle has ended well yet, so the text from before the pass returns, not the failed pass's
    // progress.
    EXPECT_EQ(m_shell->tray().hint(), "Отправка еще не производилась.");
}

TEST_F(Shell, NoCycleStartsWhileAConnectionTestRuns) {
    Gate testGate;
    testGate.hold();
    // The second member of the report marks a failure: false gives the plain box, as here, and
    // true the critical one.
    m_services.ftpTest = [&](const LiveSettings&, ProcessStopper&) {
        testGate.pass();
        return ConnectionTestReport{"Все Ок!", false};
    };
    startShell(RunMode::Settings);
    find<QAbstractButton>("BitBtn4")->click();
    EXPECT_FALSE(find<QAbstractButton>("BitBtn2")->isEnabled());
    EXPECT_FALSE(m_shell->startSendCycle());
    // The test shows that it runs, also to a window closed meanwhile.
    EXPECT_EQ(find<QAbstractButton>("BitBtn4")->text(), "Проверка…");
    EXPECT_EQ(find<QAbstractButton>("BitBtn2")->text(), "&Проверить");
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_FALSE(m_shell->window().isVisible());
    MessageBox::setNextAnswer(QMessageBox::Ok);
    testGate.release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().text, "Все Ок!");
    EXPECT_EQ(MessageBox::answeredBoxes().front().title, "Проверка FTP");
    EXPECT_EQ(MessageBox::answeredBoxes().front().icon, QMessageBox::NoIcon);
    EXPECT_EQ(find<QAbstractButton>("BitBtn4")->text(), "&Проверить");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_cycle.started, 0);
}

// The silent server is a closed gate that only the cancel button's stop can open. The report then
// says failed, yet no box appears, because the user ended the test.
TEST_F(Shell, CancelEndsAConnectionTestThatWaitsAndShowsNoBox) {
    Gate silentServer;
    silentServer.hold();
    m_services.emailTest = [&](const LiveSettings&, ProcessStopper& stopper) {
        // As a job process would: a stop ends the wait, also one that came before it began.
        const ConnectionTestReport killed{"Фоновый процесс программы прерван сигналом 9", true};
        // attach returns false when the stop came first. Waiting then would have no end, as nobody
        // would open the gate.
        if (!stopper.attach([&] { silentServer.release(); })) return killed;
        silentServer.pass();
        stopper.detach();
        return killed;
    };
    startShell(RunMode::Settings);
    // Widgets on a page that is not shown count as invisible in Qt, so the mail page is brought up
    // before isVisible is asked.
    find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    find<QAbstractButton>("BitBtn2")->click();
    auto* cancel = find<QAbstractButton>("ButtonCancelEmailTest");
    auto* wait = find<QLabel>("LabelEmailTestWait");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->text(), "Ответа сервера можно ждать до 2 минут.");
    EXPECT_EQ(find<QAbstractButton>("BitBtn2")->text(), "Проверка…");
    cancel->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(find<QAbstractButton>("BitBtn2")->text(), "&Проверить");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Opens the box of action and, once it shows, hands it to inspect and closes it.
void withNextBox(const std::function<void()>& action,
                 const std::function<void(QMessageBox&)>& inspect) {
    // The action blocks in the box's own event loop, so a timer started beforehand looks for the
    // box from inside that loop. It fires every 10 ms until the box is visible, and done() ends
    // the loop and lets the action return.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll.stop();
        inspect(*box);
        box->done(QMessageBox::Ok);
    });
    poll.start(10);
    action();
}

TEST_F(Shell, AResultBoxIsWideEnoughForItsTitle) {
    int boxWidth = 0;
    QString title;
    withNextBox([] { MessageBox::critical(nullptr, "OK", "Проверка почты"); },
                [&](QMessageBox& box) {
                    boxWidth = box.width();
                    title = box.windowTitle();
                });
    EXPECT_EQ(title, "Проверка почты");
    QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // The title and the title bar's icon and buttons, which take several characters' room.
    EXPECT_GE(boxWidth, metrics.horizontalAdvance(title) + 8 * metrics.averageCharWidth());
}

// The server name in the report shows that the test function is given the shell's current
// settings.
TEST_F(Shell, AFailedTestGoesToTheErrorBox) {
    m_services.emailTest = [](const LiveSettings& settings, ProcessStopper&) {
        return ConnectionTestReport{"cannot reach " + settings.smtpServer, true};
    };
    startShell(RunMode::Settings);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    find<QAbstractButton>("BitBtn2")->click();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().icon, QMessageBox::Critical);
    EXPECT_EQ(MessageBox::answeredBoxes().front().title, "Проверка почты");
    EXPECT_EQ(MessageBox::answeredBoxes().front().text,
              QString::fromStdString("cannot reach " + m_state.settings.smtpServer));
}

// Exit takes the window and the tray icon away at once, but finished waits for the job, so the
// worker is not cut off in the middle of a send.
TEST_F(Shell, ExitDuringACycleEndsOnceTheCycleReturns) {
    m_cycle.gate.hold();
    startShell(RunMode::Settings);
    ASSERT_TRUE(m_shell->startSendCycle());
    EXPECT_TRUE(m_shell->tray().isShown());
    m_shell->exitProgram();
    EXPECT_FALSE(m_shell->window().isVisible());
    EXPECT_FALSE(m_shell->tray().isShown());
    EXPECT_FALSE(m_finished);
    m_cycle.gate.release();
    EXPECT_TRUE(waitFor([this] { return m_finished; }));
}

TEST_F(Shell, APassShowsItsOwnProgressNeverTheLastOutcome) {
    m_cycle.gate.hold();
    startShell(RunMode::Settings);
    // The hint set by hand plays the outcome of an earlier pass; it must give way as soon as a new
    // one starts.
    m_shell->tray().setHint("Отправлено файлов: 3");
    ASSERT_TRUE(m_shell->startSendCycle());
    EXPECT_EQ(m_shell->tray().hint(), "Идёт отправка…");
    m_cycle.gate.release();
    ASSERT_TRUE(waitForIdle());

    // The e-mail part counts the bytes of the whole message, as the FTP part counts a file's.
    m_cycle.duringRun = [&](ProgressSink* progress) {
        progress->fileStarted("Email", 2, 3, "/export/Z2.TXT");
        // 400 of 1000 bytes give the 40% expected below.
        progress->bytesSent(400, 1000);
    };
    // The gate stays closed to the end of the test; the fixture's destructor opens it and waits
    // for the cycle.
    m_cycle.gate.hold();
    ASSERT_TRUE(m_shell->startSendCycle());
    EXPECT_TRUE(waitFor([this] {
        return m_shell->tray().hint() ==
               "Отправка письма: вложение 2 из 3 (Z2.TXT), отправлено 40% письма";
    }));
    // An FTP percentage stands alone, while the mail hint says that it speaks of the whole letter.
    EXPECT_EQ(HintProgress::text("FTP", 1, 2, "F1.TXT", 75),
              "Отправка FTP: файл 1 из 2 (F1.TXT) 75%");
}

// Unlike a request made during a cycle, this one is kept: no notice comes, and the send runs once
// the connection test is over.
TEST_F(Shell, ASendAskedForDuringAnotherJobRunsAfterIt) {
    Gate testGate;
    testGate.hold();
    m_services.ftpTest = [&](const LiveSettings&, ProcessStopper&) {
        testGate.pass();
        return ConnectionTestReport{"Все Ок!", false};
    };
    startShell(RunMode::Settings);
    find<QAbstractButton>("BitBtn4")->click();
    m_shell->sendNow();
    EXPECT_TRUE(m_shell->tray().lastNoticeText().isEmpty());
    MessageBox::setNextAnswer(QMessageBox::Ok);
    testGate.release();
    EXPECT_TRUE(waitFor([this] { return m_cycle.started == 1; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_cycle.started, 1);
}

TEST_F(Shell, SettingsBringsAMinimisedOrHiddenWindowBack) {
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    m_shell->showSettings();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());

    // Minimised and hidden are different states in Qt: a minimised window still counts as visible,
    // one hidden by Close does not.
    find<QAbstractButton>("BitBtn3")->click();
    ASSERT_FALSE(window.isVisible());
    m_shell->showSettings();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// data.ini as a second settings window would save it, with another recipient.
void saveElsewhere(const std::filesystem::path& programDir, const std::string& recipient) {
    // The file is loaded before it is saved, so the recipient is the one setting that changes. A
    // failed ASSERT leaves this helper only, and the test goes on.
    LiveSettings other;
    SettingsStore store(programDir / "data.ini");
    ASSERT_TRUE(store.LoadSettings(other));
    other.emailTo = recipient;
    ASSERT_TRUE(store.Save(other));
}

TEST_F(Shell, ASaveMadeElsewhereIsTakenAndNeverUndone) {
    startShell(RunMode::Settings);
    // The spy is connected before the save, so a change signalled early is not missed.
    QSignalSpy seen(&m_shell->fileWatcher(), &SettingsFileWatcher::changed);
    saveElsewhere(m_dir.path(), "elsewhere@example.org");
    ASSERT_TRUE(waitFor([this] { return m_state.settings.emailTo == "elsewhere@example.org"; }));
    EXPECT_EQ(find<QLineEdit>("EditEmailTo")->text(), "elsewhere@example.org");
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }));

    // Nobody edited this window: Exit asks nothing and writes nothing.
    m_shell->exitProgram();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_TRUE(m_finished);
    EXPECT_EQ(savedRecipient(m_dir.path()), "elsewhere@example.org");
}

TEST_F(Shell, EditsInTheWindowOutliveASaveMadeElsewhere) {
    startShell(RunMode::Settings);
    const std::string savedServer = m_state.settings.ftpServer;
    find<QLineEdit>("EditFTP")->setText("ftp.example.org");
    QSignalSpy seen(&m_shell->fileWatcher(), &SettingsFileWatcher::changed);
    saveElsewhere(m_dir.path(), "elsewhere@example.org");
    // The signal is waited for, because with an edit pending no setting changes that could be
    // watched instead.
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }));
    EXPECT_EQ(m_state.settings.ftpServer, "ftp.example.org");
    EXPECT_EQ(m_state.settings.emailTo, "");

    // The prompt asks about this window's edit; No takes the other save.
    MessageBox::setNextAnswer(QMessageBox::No);
    // No drops the edit and reads the file again, which by now holds the other recipient and the
    // old server.
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(m_state.settings.emailTo, "elsewhere@example.org");
    EXPECT_EQ(m_state.settings.ftpServer, savedServer);
}

TEST_F(Shell, AnEditUndoneAfterASaveElsewhereTakesThatSaveOnClose) {
    startShell(RunMode::Settings);
    auto* server = find<QLineEdit>("EditFTP");
    QTest::keyClicks(server, "x");
    QSignalSpy seen(&m_shell->fileWatcher(), &SettingsFileWatcher::changed);
    saveElsewhere(m_dir.path(), "elsewhere@example.org");
    ASSERT_TRUE(waitFor([&] { return seen.size() >= 1; }));
    // Backspace takes the x away, so the field equals its loaded text and counts as unedited:
    // Close asks nothing and reads the file.
    QTest::keyClick(server, Qt::Key_Backspace);
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_EQ(m_state.settings.emailTo, "elsewhere@example.org");
}

// No window means no edits to protect, so the save is taken. The window is not asked for here, as
// window() would make it.
TEST_F(Shell, AResidentProgramWithoutItsWindowTakesASaveMadeElsewhere) {
    startShell(RunMode::Resident);
    ASSERT_TRUE(waitForIdle());
    saveElsewhere(m_dir.path(), "elsewhere@example.org");
    EXPECT_TRUE(waitFor([this] { return m_state.settings.emailTo == "elsewhere@example.org"; }));
    EXPECT_FALSE(m_shell->windowMade());
}

// handedOver is what the update check returns: true when an update was handed over, after which
// the program ends, false when there is none, or an error.
struct UpdateCase {
    const char* name;
    std::expected<bool, AppError> handedOver;
    bool edited;
    QMessageBox::StandardButton answer;  // NoButton: no prompt expected
    int cycles;
    bool programEnded;
};

// The cycle runs also when an update was handed over, and the program ends as well. Edits bring
// the save prompt, where Cancel keeps the program running; a failed check shows a box and no cycle
// follows.
TEST_F(Shell, CheckTickRunsTheUpdateCheckThenTheCycle) {
    const UpdateCase cases[] = {
        {"no update", false, false, QMessageBox::NoButton, 1, false},
        {"update, nothing edited", true, false, QMessageBox::NoButton, 1, true},
        {"update, edits kept by Cancel", true, true, QMessageBox::Cancel, 1, false},
        {"check failed: no cycle",
         std::unexpected(AppError{AppError::Kind::JobFailed, "disk full"}), false, QMessageBox::Ok,
         0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_finished = false;
        m_cycle.started = 0;
        m_services.checkForUpdate = [&c] { return c.handedOver; };
        startShell(RunMode::Resident);
        ASSERT_TRUE(waitForIdle());  // the resident start-up cycle
        // The start-up cycle is taken out of the count, which leaves the cycles of the tick.
        m_cycle.started = 0;
        // An edit in the window, which may be hidden meanwhile.
        if (c.edited) find<QLineEdit>("EditEmailTo")->setText("edited");
        if (c.answer != QMessageBox::NoButton) MessageBox::setNextAnswer(c.answer);
        m_shell->onCheckTimer();
        // A box may come after the job that caused it, so the wait also asks that the queued
        // answer has been used. The second wait covers a job started in between.
        ASSERT_TRUE(
            waitFor([this] { return !m_shell->jobs().busy() && !MessageBox::answersPending(); }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(m_cycle.started, c.cycles);
        EXPECT_EQ(m_finished, c.programEnded);
        m_state.settings.emailTo.clear();
        m_shell.reset();
    }
}

TEST_F(Shell, AnUnexpectedErrorShowsARussianSentenceWithItsDetail) {
    // In a handler on the GUI thread, and in a job on the worker thread.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    runGuarded(nullptr, [] { throw std::out_of_range("index 7"); });
    MessageBox::setNextAnswer(QMessageBox::Ok);
    runGuarded(nullptr, [] { throw 42; });
    m_services.checkForUpdate = []() -> std::expected<bool, AppError> {
        throw std::runtime_error("no memory");
    };
    startShell(RunMode::Resident);
    ASSERT_TRUE(waitForIdle());
    MessageBox::setNextAnswer(QMessageBox::Ok);
    m_shell->onCheckTimer();
    ASSERT_TRUE(
        waitFor([this] { return !m_shell->jobs().busy() && !MessageBox::answersPending(); }));

    QStringList texts;
    for (const auto& box : MessageBox::answeredBoxes()) texts.append(box.text);
    EXPECT_EQ(texts, QStringList({QStringLiteral("Внутренняя ошибка программы: index 7"), QString(),
                                  QStringLiteral("Внутренняя ошибка программы: no memory")}));
}

TEST_F(Shell, TimersKeepTheirPeriodUnlessTheirSettingChanges) {
    // A restarted QTimer may get its old id back, so the shell reports what arming did.
    using enum TimerChange;
    m_state.settings.startWithSystem = true;
    startShell(RunMode::Settings);
    QTimer& check = m_shell->checkTimer();
    QTimer& reminder = m_shell->reminderTimer();
    ASSERT_TRUE(check.isActive());
    ASSERT_TRUE(reminder.isActive());
    // Arming again with unchanged settings must not restart a running timer: if that were done at
    // each call, a period could be put off without end.
    EXPECT_EQ(m_shell->armTimers(), (TimerChanges{Keep, Keep}));

    m_state.settings.reminderIntervalText = "59";
    m_state.settings.startWithSystem = false;
    // The first change is the check timer's, the second the reminder's: 59 minutes are 59 * 60000
    // = 3540000 ms, and without autostart the check timer stops.
    EXPECT_EQ(m_shell->armTimers(), (TimerChanges{Stop, Restart}));
    EXPECT_FALSE(check.isActive());
    EXPECT_TRUE(reminder.isActive());
    EXPECT_EQ(reminder.interval(), 3540000);
}

struct TimerChangeCase {
    const char* name;
    bool active;
    int intervalMs;
    TimerSetting wanted;
    TimerChange change;
};

// The wanted setting is compared with what the timer does now. When both are off the period does
// not matter, so 900000 against 0 is still Keep; a running timer restarts at 900000 against
// 600000.
TEST(TimerChangeFor, RestartsOnlyWhatChanged) {
    const TimerChangeCase cases[] = {
        {"running as wanted", true, 900000, {true, 900000}, TimerChange::Keep},
        {"running, new period", true, 900000, {true, 600000}, TimerChange::Restart},
        {"off, switched on", false, 900000, {true, 900000}, TimerChange::Restart},
        {"running, switched off", true, 900000, {false, 900000}, TimerChange::Stop},
        {"off, stays off with another period", false, 900000, {false, 0}, TimerChange::Keep},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimerChangeFor(c.active, c.intervalMs, c.wanted), c.change) << c.name;
    }
}

// m_cycle belongs to the fixture and counts across both shells, so 1 at the end means that the
// resident start ran a cycle and the settings start did not.
TEST_F(Shell, StartUpShowsOrHidesTheWindowByRunMode) {
    startShell(RunMode::Resident);
    EXPECT_FALSE(m_shell->window().isVisible());
    EXPECT_TRUE(waitFor([this] { return m_cycle.started == 1; }));
    ASSERT_TRUE(waitForIdle());
    m_shell.reset();

    startShell(RunMode::Settings);
    EXPECT_TRUE(m_shell->window().isVisible());
    EXPECT_EQ(find<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_FALSE(m_shell->checkTimer().isActive());  // no autostart entry
    EXPECT_TRUE(m_shell->reminderTimer().isActive());
    EXPECT_EQ(m_cycle.started, 1);
}

TEST_F(Shell, AResidentStartMakesTheWindowOnlyWhenItIsNeeded) {
    startShell(RunMode::Resident);
    ASSERT_TRUE(waitFor([this] { return m_cycle.started == 1; }));
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(m_shell->windowMade());

    // Settings that differ from the file (read with faults, or saved elsewhere since) are no
    // edits of a window never opened: Exit asks nothing and writes nothing.
    m_state.settings.emailTo = "edited@example.org";
    m_shell->exitProgram();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_TRUE(m_finished);
    EXPECT_FALSE(m_shell->windowMade());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data.ini"));
}

TEST_F(Shell, AfterAStartUpErrorCyclesWaitForTheWorkingFolders) {
    std::filesystem::remove_all(m_dir / "Sents");
    // A plain file under the folder's name makes creating the folder fail, until it is removed
    // further down.
    writeFile(m_dir / "Sents", "in the way");
    m_state.error = "Не удается создать папку " + PathText::of(m_dir / "Sents") + ".";
    // Without dirs the shell has to make the working folders itself before a cycle may run.
    m_state.dirs.reset();
    // A start-up that stopped on an error has decided no run mode.
    m_state.runMode.reset();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    makeShell();
    m_shell->start(/*trayAvailable=*/true);
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().icon, QMessageBox::Critical);
    EXPECT_EQ(MessageBox::answeredBoxes().front().text, QString::fromStdString(m_state.error));
    EXPECT_FALSE(m_shell->window().isVisible());

    MessageBox::setNextAnswer(QMessageBox::Ok);
    EXPECT_FALSE(m_shell->startSendCycle());
    EXPECT_EQ(MessageBox::answeredBoxes().size(), 2);

    std::filesystem::remove(m_dir / "Sents");
    // The same call now makes the folders first and then runs; no restart is needed.
    EXPECT_TRUE(m_shell->startSendCycle());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_cycle.started, 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "Sents"));
}

TEST_F(Shell, WithoutATrayTheWindowStaysReachable) {
    startShell(RunMode::Resident, /*trayAvailable=*/false);
    auto* notice = m_shell->window().findChild<QLabel*>("LabelNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(m_shell->window().isVisible());
    EXPECT_FALSE(notice->isHidden());
    EXPECT_FALSE(notice->text().isEmpty());
    // With a tray this button hides the window. Without one nothing could bring it back, so it is
    // minimised instead.
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_TRUE(m_shell->window().isVisible());
    EXPECT_TRUE(m_shell->window().isMinimized());

    // With no balloon to show it, the reminder comes in the window.
    m_clock.current.time = {18, 0, 0};
    // The minimised window is brought back so that the reminder is seen; the notice may hold other
    // text before it, so only its end is checked.
    m_shell->onReminderTimer();
    EXPECT_FALSE(m_shell->window().isMinimized());
    EXPECT_TRUE(notice->text().endsWith("Внимание!!! " +
                                        QString::fromStdString(m_state.settings.reminderMessage)));

    // A tray that comes up later takes the program back: resident means hidden again.
    m_shell->trayBecameAvailable();
    EXPECT_FALSE(m_shell->window().isVisible());
    EXPECT_TRUE(notice->isHidden());
}

// QDesktopServices calls a URL handler by the name of a slot, so the catcher must be a QObject
// with Q_OBJECT. A class declared so in a source file needs the .moc included at the end.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(Shell, AboutBoxShowsTheBuildTextsAndOpensTheMailLink) {
    startShell(RunMode::Resident);
    AboutBox& about = m_shell->about();
    // A missing label fails the expectation and gives an empty text, so the rest of the checks
    // still run without a null pointer.
    auto text = [&](const char* name) {
        auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label != nullptr ? label->text() : QString();
    };
    EXPECT_EQ(about.windowTitle(), "О программе...");
    EXPECT_EQ(text("Label3"), "Название:");
    EXPECT_EQ(text("Label1"), "Версия:");
    EXPECT_EQ(text("Label4"), "Автор:");
    EXPECT_EQ(text("ProductName"), "ferrybox");
    EXPECT_EQ(text("Version"), "1.0.0.8");
    EXPECT_EQ(text("Comments"), "Описание: Отправка учетных файлов ФБ");
    EXPECT_EQ(m_shell->window().windowTitle(), text("ProductName") + " " + text("Version"));

    MailCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    auto* copyright = about.findChild<QLabel*>("Copyright");
    // Two clicks, so two URLs are expected: the link answers the right and the middle button
    // alike.
    QTest::mouseClick(copyright, Qt::RightButton);
    QTest::mouseClick(copyright, Qt::MiddleButton);
    // Unset before the assertion, which may leave the test: the catcher is a local object and must
    // not stay registered after it is gone.
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls.front(), QUrl("mailto:ferrybox@localhost?subject=ferryboxwithftp"));

    // showAbout blocks until the box is closed. The timer is queued first and fires in the box's
    // event loop, where it accepts it.
    QTimer::singleShot(0, &about, [&about] { about.accept(); });
    m_shell->showAbout();
    EXPECT_FALSE(about.isVisible());
}

TEST_F(Shell, AboutBoxCaptionsNeverRunIntoTheirValues) {
    startShell(RunMode::Resident);
    // The widths follow the font, so a layout that fits at 8 points could overlap at 24.
    for (int pointSize : {8, 14, 24}) {
        SCOPED_TRACE(pointSize);
        AboutBox box(nullptr);
        QFont font = box.font();
        font.setPointSize(pointSize);
        box.setFont(font);
        box.show();
        // Geometry is read only once the box is on screen, as the layout may not have placed the
        // labels before.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const std::pair<const char*, const char*> rows[] = {
            {"Label3", "ProductName"}, {"Label1", "Version"}, {"Label4", "Copyright"}};
        for (const auto& [captionName, valueName] : rows) {
            auto* caption = box.findChild<QLabel*>(captionName);
            auto* value = box.findChild<QLabel*>(valueName);
            ASSERT_TRUE(caption && value);
            EXPECT_GE(caption->width(), caption->sizeHint().width()) << captionName;
            EXPECT_GE(value->width(), value->sizeHint().width()) << valueName;
            EXPECT_LT(caption->geometry().right(), value->geometry().left()) << captionName;
            EXPECT_FALSE(caption->geometry().intersects(value->geometry())) << captionName;
        }
        auto* comments = box.findChild<QLabel*>("Comments");
        auto* ok = box.findChild<QAbstractButton*>("OKButton");
        // The description may wrap, so the height it needs depends on its width.
        EXPECT_GE(comments->height(), comments->heightForWidth(comments->width()));
        EXPECT_EQ(ok->text(), "ОК");
        EXPECT_GE(box.width(), 228);
        EXPECT_GE(box.height(), 135);
    }
}

}  // namespace
}  // namespace ferrybox::test

#include "desktop_shell_test.moc"
