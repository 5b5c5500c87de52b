// The failure mark on the tray icon and the send log's window.
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "desktop/app_icons.h"
#include "desktop/log_window.h"
#include "desktop_fixture.h"
#include "platform/code_page_1251.h"

namespace ferrybox::test {
namespace {

using Alerts = DesktopTest;
using enum ChannelPass::Outcome;

QImage iconImage(const QIcon& icon) { return icon.pixmap(16).toImage(); }

TEST_F(Alerts, FailuresInARowMarkTheIconNameTheChannelAndAreToldOnce) {
    m_state.settings.alertAfter = 2;
    startShell(RunMode::Settings);
    TrayIcon& tray = m_shell->tray();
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

    pass({NotTried, "", false}, refused);
    const QString alert = "Неудачных отправок на FTP подряд: 2. 530 Login incorrect.";
    EXPECT_EQ(tray.toolTip(), alert + "\n" + status);
    EXPECT_EQ(iconImage(tray.icon()), AppIcons::failingProgramPixmap(16).toImage());
    EXPECT_EQ(tray.alertNoticeCount(), 1);
    EXPECT_EQ(tray.lastAlertNoticeText(), alert);

    pass({Delivered, "", false}, {Failed, "Нет соединения", false});
    EXPECT_EQ(tray.alertNoticeCount(), 1);  // once per streak, not at every pass
    EXPECT_TRUE(tray.toolTip().startsWith("Неудачных отправок на FTP подряд: 3. Нет соединения"));

    // The streak outlives a restart: the mark is back at once, and nothing is told again.
    m_shell.reset();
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

class LogWindowTest : public DesktopTest {
protected:
    void writeLog(const char* name, const std::string& utf8) {
        writeFile(m_state.dirs->logs / name, CodePage1251::fromUtf8(utf8));
    }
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

    m_shell->N5Click();
    ASSERT_TRUE(window().isVisible());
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
    m_shell->N5Click();
    EXPECT_EQ(&window(), first);
    EXPECT_EQ(window().shownDay(), (CivilDate{2024, 3, 1}));
    // Closed and asked for again: today's log, as it stands now.
    window().close();
    writeLog("2024_03_05.txt", "11:00:00 Отправка файлов завершена.\r\n");
    m_shell->N5Click();
    EXPECT_EQ(shownText(), "11:00:00 Отправка файлов завершена.\n");

    QUrl opened;
    window().setFolderOpener([&](const QUrl& url) { opened = url; });
    window().findChild<QPushButton*>("ButtonOpenLogs")->click();
    EXPECT_EQ(opened, QUrl::fromLocalFile(QString::fromStdString(m_state.dirs->logs.string())));
}

}  // namespace
}  // namespace ferrybox::test
