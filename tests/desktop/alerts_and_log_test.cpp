// The failure mark on the tray icon and the send log's window.
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "app/waiting_files.h"
#include "desktop/app_icons.h"
#include "desktop/log_window.h"
#include "desktop/message_box.h"
#include "desktop_fixture.h"
#include "platform/code_page_1251.h"

namespace ferrybox::test {
namespace {

using Alerts = DesktopTest;
using enum ChannelPass::Outcome;

// QIcon has no equality operator, so icons are compared by the pixels they draw at size 16.
QImage iconImage(const QIcon& icon) { return icon.pixmap(16).toImage(); }

// With alertAfter at 2 the first failed FTP pass changes nothing, the second marks the icon and
// shows one notice, and the third only renews the tooltip. A delivery ends the streak.
TEST_F(Alerts, FailuresInARowMarkTheIconNameTheChannelAndAreToldOnce) {
    m_state.settings.alertAfter = 2;
    startShell(RunMode::Settings);
    TrayIcon& tray = m_shell->tray();
    // Sets both outcomes while no cycle runs, then waits for the end, so the next call may change
    // m_cycle again. A failed ASSERT leaves only this lambda, not the test around it.
    auto pass = [&](ChannelPass email, ChannelPass ftp) {
        m_cycle.email = std::move(email);
        m_cycle.ftp = std::move(ftp);
        ASSERT_TRUE(m_shell->startSendCycle());
        ASSERT_TRUE(waitForIdle());
    };
    const ChannelPass refused{Failed, "530 Login incorrect.", false};
    const QString status = QString::fromStdString(m_cycle.status);

    pass({Delivered, "", false}, refused);
    EXPECT_FALSE(tray.alertShown());
    EXPECT_EQ(tray.toolTip(), status);
    EXPECT_EQ(iconImage(tray.icon()), AppIcons::programPixmap(16).toImage());

    // The mail outcome differs from pass to pass, yet the FTP streak counts on to 2: each channel
    // is counted by itself.
    pass({NotTried, "", false}, refused);
    const QString alert = "Неудачных отправок на FTP подряд: 2. 530 Login incorrect.";
    EXPECT_EQ(tray.toolTip(), alert + "\n" + status);
    EXPECT_EQ(iconImage(tray.icon()), AppIcons::failingProgramPixmap(16).toImage());
    EXPECT_EQ(tray.alertNoticeCount(), 1);
    // The notice adds that the files are kept, and what to check.
    EXPECT_EQ(tray.lastAlertNoticeText(),
              alert +
                  "\nФайлы сохранены и уйдут при следующей удачной отправке. Проверьте "
                  "настройки FTP и связь (кнопка «Проверить»).");

    // The third failure has another reason, and the tooltip follows the newest one.
    pass({Delivered, "", false}, {Failed, "Нет соединения", false});
    EXPECT_EQ(tray.alertNoticeCount(), 1);  // once per streak, not at every pass
    EXPECT_TRUE(tray.toolTip().startsWith("Неудачных отправок на FTP подряд: 3. Нет соединения"));

    // The streak outlives a restart: the mark is back at once, and nothing is told again.
    m_shell.reset();
    // The old shell is gone before the new one is built on the same m_state and folder. The
    // reference tray died with it, so the tray is fetched anew from here on.
    makeShell();
    m_shell->start(true);
    EXPECT_TRUE(m_shell->tray().alertShown());
    EXPECT_TRUE(m_shell->tray().toolTip().startsWith("Неудачных отправок на FTP подряд: 3."));
    EXPECT_EQ(m_shell->tray().alertNoticeCount(), 0);

    pass({NotTried, "", false}, {Delivered, "", false});
    EXPECT_FALSE(m_shell->tray().alertShown());
    EXPECT_EQ(m_shell->tray().toolTip(), status);
    EXPECT_EQ(iconImage(m_shell->tray().icon()), AppIcons::programPixmap(16).toImage());
}

// A stop reason means that no channel was reached, so the alert counts the passes themselves and
// names no channel. The status and the reason are the same text here, which shows that the tooltip
// does not print it twice.
TEST_F(Alerts, APassThatCannotStartMarksTheIconAndIsToldOnceWithItsReason) {
    m_state.settings.alertAfter = 2;
    const std::string missing = "Директория /home/user/export не существует!";
    m_cycle.status = missing;
    m_cycle.stopReason = missing;
    startShell(RunMode::Settings);
    TrayIcon& tray = m_shell->tray();
    auto run = [&] {
        ASSERT_TRUE(m_shell->startSendCycle());
        ASSERT_TRUE(waitForIdle());
    };
    run();
    EXPECT_FALSE(tray.alertShown());
    EXPECT_EQ(tray.toolTip(), QString::fromStdString(missing));
    run();
    EXPECT_TRUE(tray.alertShown());
    // The reason is said once, in the alert line.
    EXPECT_EQ(tray.toolTip(), QString::fromStdString("Неудачных отправок подряд: 2. " + missing));
    EXPECT_EQ(iconImage(tray.icon()), AppIcons::failingProgramPixmap(16).toImage());
    EXPECT_EQ(tray.alertNoticeCount(), 1);
    EXPECT_TRUE(tray.lastAlertNoticeText().startsWith(
        QString::fromStdString("Неудачных отправок подряд: 2. " + missing + "\nФайлы сохранены")));
    run();
    EXPECT_EQ(tray.alertNoticeCount(), 1);

    // The folder is back: the pass runs, and the mark goes.
    m_cycle.stopReason.clear();
    // Both fields must change: an empty stopReason makes the pass count as run, and the status is
    // what the tooltip shows once the alert is gone.
    m_cycle.status = "Файлы на отправку отсутствуют";
    run();
    EXPECT_FALSE(tray.alertShown());
    EXPECT_EQ(tray.toolTip(), "Файлы на отправку отсутствуют");
}

// The window has room for the reason and the lost lines, so its notice shows the whole text; the
// tray gets the first line alone.
TEST_F(Alerts, ASendLogThatCannotBeWrittenIsShownInTheWindowAndToldByTheTray) {
    const std::string reason = "Не удается записать журнал /prog/Logs/2024_03_05.txt: No space";
    m_cycle.unwrittenLog = reason + "\n--------------------------\n10:00:00 Отправка файлов.";
    startShell(RunMode::Settings);
    ASSERT_TRUE(m_shell->startSendCycle());
    ASSERT_TRUE(waitForIdle());
    auto* notice = find<QLabel>("LabelNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QString::fromStdString(m_cycle.unwrittenLog));
    EXPECT_EQ(m_shell->tray().lastNoticeText(), QString::fromStdString(reason));
}

// One failure is a streak already, though below the alert limit of 3. The fake cycle moves no
// files, so the counts stay what the test wrote: one for mail, two for FTP.
TEST_F(Alerts, DuringAStreakTheHintSaysHowManyFilesWaitPerChannel) {
    m_state.settings.alertAfter = 3;
    m_cycle.status = "Файлы на отправку отсутствуют";
    writeFile(m_state.dirs->forFtp / "F1.TXT", "one");
    writeFile(m_state.dirs->forFtp / "F2.TXT", "two");
    writeFile(m_state.dirs->forEmail / "Z1.TXT", "three");
    startShell(RunMode::Settings);
    m_cycle.ftp = {Failed, "Нет соединения", false};
    ASSERT_TRUE(m_shell->startSendCycle());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_shell->tray().hint(), "Ждут отправки: Email — 1 файл, FTP — 2 файла.");

    // Delivered: the pass's own words are true again.
    m_cycle.ftp = {Delivered, "", false};
    ASSERT_TRUE(m_shell->startSendCycle());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(m_shell->tray().hint(), "Файлы на отправку отсутствуют");
}

// The last two digits choose the form. 21 and 101 end like 1 and take its form, but 11 and 111 do
// not; 22 goes with 2, while 12 goes with 5.
TEST(FileCountText, FollowsRussianNumberForms) {
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "1 файл"},       {2, "2 файла"},    {4, "4 файла"},  {5, "5 файлов"},
        {11, "11 файлов"},   {12, "12 файлов"}, {21, "21 файл"}, {22, "22 файла"},
        {111, "111 файлов"}, {101, "101 файл"}, {0, "0 файлов"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(FileCountText(count), text) << count;
}

class LogWindowTest : public DesktopTest {
protected:
    // The text is stored in code page 1251, so a window that read the file as UTF-8 would show the
    // Cyrillic wrong.
    void writeLog(const char* name, const std::string& utf8) {
        writeFile(m_state.dirs->logs / name, CodePage1251::fromUtf8(utf8));
    }
    // The fixture's find() searches the settings window, so the log window's widgets are looked up
    // through this one.
    LogWindow& window() { return m_shell->logWindow(); }
    QString shownText() { return window().findChild<QPlainTextEdit*>("MemoLog")->toPlainText(); }
    QString stateText() { return window().findChild<QLabel*>("LabelLogState")->text(); }
};

TEST_F(LogWindowTest, ShowsTodaysLogDecodedAndAnyEarlierDay) {
    // The clock stands at 5 March 2024.
    writeLog("2024_03_05.txt", "--------------------------\r\n10:00:00 Отправка файлов.\r\n");
    writeLog("2024_03_04.txt", "09:00:00 Файлы на отправку отсутствуют.\r\n");
    startShell(RunMode::Resident);
    ASSERT_TRUE(waitForIdle());

    m_shell->showLog();
    ASSERT_TRUE(window().isVisible());
    // The file has CR LF line ends, while QPlainTextEdit gives its text back with plain LF.
    EXPECT_EQ(shownText(), "--------------------------\n10:00:00 Отправка файлов.\n");
    EXPECT_EQ(stateText(), "");
    EXPECT_TRUE(window().findChild<QPlainTextEdit*>("MemoLog")->isReadOnly());

    auto* date = window().findChild<QDateEdit*>("PickerLogDate");
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->calendarPopup());
    date->setDate(QDate(2024, 3, 4));
    EXPECT_EQ(shownText(), "09:00:00 Файлы на отправку отсутствуют.\n");
    date->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(shownText(), "");
    EXPECT_EQ(stateText(), LogWindow::kNoLogText);

    // Asked for again while open: the same window, on the day it shows.
    LogWindow* first = &window();
    m_shell->showLog();
    EXPECT_EQ(&window(), first);
    EXPECT_EQ(window().shownDay(), (CivilDate{2024, 3, 1}));
    // Closed and asked for again: today's log, as it stands now.
    window().close();
    // The file is replaced while the window is closed, so the old text would show that reopening
    // had not read it again. The day also goes back from 1 March to today.
    writeLog("2024_03_05.txt", "11:00:00 Отправка файлов завершена.\r\n");
    m_shell->showLog();
    EXPECT_EQ(shownText(), "11:00:00 Отправка файлов завершена.\n");

    QUrl opened;
    // The opener is replaced so that no real file manager starts; the URL is caught in opened
    // instead.
    window().setFolderOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    window().findChild<QPushButton*>("ButtonOpenLogs")->click();
    EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString(m_state.dirs->logs.string())));
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());

    // No file manager to open it: a box says so and where the logs are.
    window().setFolderOpener([](const QUrl&) { return false; });
    MessageBox::setNextAnswer(QMessageBox::Ok);
    window().findChild<QPushButton*>("ButtonOpenLogs")->click();
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(
        MessageBox::answeredBoxes().front().text.startsWith("Не удалось открыть папку журналов"));
    EXPECT_TRUE(MessageBox::answeredBoxes().front().text.contains(
        QString::fromStdString(m_state.dirs->logs.string())));
}

TEST_F(LogWindowTest, TheCalendarIsRussianWhateverTheSystemLocale) {
    // A default-constructed QLocale is a copy of the current default, kept here to be put back at
    // the end for the tests that follow.
    QLocale before;
    // The foreign default is set before the shell is built, so the widgets are created under it
    // and must set Russian themselves.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    startShell(RunMode::Settings);
    m_shell->showLog();
    auto* date = window().findChild<QDateEdit*>("PickerLogDate");
    ASSERT_NE(date, nullptr);
    ASSERT_NE(date->calendarWidget(), nullptr);
    QLocale shown = date->calendarWidget()->locale();
    EXPECT_EQ(shown.language(), QLocale::Russian);
    EXPECT_EQ(shown.firstDayOfWeek(), Qt::Monday);
    // QLocale counts months from 1, so 3 is March.
    EXPECT_EQ(shown.standaloneMonthName(3), "март");
    EXPECT_EQ(m_shell->window().locale().language(), QLocale::Russian);
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace ferrybox::test
