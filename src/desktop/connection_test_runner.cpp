#include "desktop/connection_test_runner.h"

#include <QGuiApplication>

#include "desktop/background_jobs.h"
#include "desktop/bring_to_front.h"
#include "desktop/message_box.h"

namespace ferrybox {
namespace {

const QString kEmailTestTitle = QStringLiteral("Проверка почты");
const QString kFtpTestTitle = QStringLiteral("Проверка FTP");

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ConnectionTestRunner::ConnectionTestRunner(BackgroundJobs& jobs, const LiveSettings& settings,
                                           const DesktopServices& services, ShellAccess access)
    : m_jobs(jobs), m_settings(settings), m_services(services), m_access(std::move(access)) {}

void ConnectionTestRunner::testEmail() {
    run(m_services.emailTest, TestButton::Email, kEmailTestTitle);
}

void ConnectionTestRunner::testFtp() { run(m_services.ftpTest, TestButton::Ftp, kFtpTestTitle); }

void ConnectionTestRunner::run(const DesktopServices::TestFunction& test, TestButton button,
                               const QString& title) {
    if (!test || m_jobs.busy()) return;
    LiveSettings snapshot = m_settings;
    auto stopper = std::make_shared<ProcessStopper>();
    bool started =
        m_jobs.start(BackgroundJobs::Kind::ConnectionTest, [this, test, snapshot, title, stopper] {
            ConnectionTestReport report = test(snapshot, *stopper);
            return [this, report, title, stopper, pinned = snapshot.ftpHostKey] {
                // A cancelled test's result is an end by force: no news.
                if (stopper->stopped()) return endDisplay();
                finished(report, title, pinned);
            };
        });
    if (!started) return;
    m_stopper = stopper;
    // A test can take as long as the server's time-out: the window shows that it works.
    m_access.window().showRunningTest(button);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    m_shown = true;
}

void ConnectionTestRunner::cancel() {
    if (m_stopper) m_stopper->stop();
}

void ConnectionTestRunner::endDisplay() {
    m_stopper.reset();
    if (!m_shown) return;
    m_shown = false;
    QGuiApplication::restoreOverrideCursor();
    m_access.window().showRunningTest(TestButton::None);
}

void ConnectionTestRunner::finished(const ConnectionTestReport& report, const QString& title,
                                    const std::string& pinnedKey) {
    endDisplay();
    if (!report.offeredHostKey.empty()) return offerHostKey(report, title, pinnedKey);
    // The title names the test: the window may have been closed while it ran.
    if (report.inErrorBox) {
        MessageBox::critical(m_access.dialogParent(), fromUtf8(report.text), title);
    } else {
        MessageBox::information(m_access.dialogParent(), fromUtf8(report.text), title);
    }
}

void ConnectionTestRunner::offerHostKey(const ConnectionTestReport& report, const QString& title,
                                        const std::string& pinnedKey) {
    QString offered = fromUtf8(report.offeredHostKey);
    // A key never seen before is the usual first contact; a key other than the pinned one may
    // be a server that was set up anew, or someone in between, and is said so.
    QString text = pinnedKey.empty() ? QStringLiteral(
                                           "Ключ этого сервера ещё не закреплён в настройках.\n"
                                           "Сервер предъявил ключ:\n%1")
                                           .arg(offered)
                                     : QStringLiteral(
                                           "Сервер предъявил не тот ключ, что закреплён в "
                                           "настройках!\nЗакреплён: %1\nПредъявлен: %2\nЕсли ключ "
                                           "на сервере не меняли, это может быть чужой сервер.")
                                           .arg(fromUtf8(pinnedKey), offered);
    if (MessageBox::askTrustServer(m_access.dialogParent(), text, title) != QMessageBox::Yes)
        return;
    SettingsWindow& shown = m_access.window();
    shown.pinFtpHostKey(offered);
    bringToFront(shown);
    // Only now does the test get as far as the login: its result is what the user asked for.
    run(m_services.ftpTest, TestButton::Ftp, title);
}

}  // namespace ferrybox
