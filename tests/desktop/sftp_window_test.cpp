/*
 * These tests drive the settings window's FTP controls through the shared DesktopTest fixture and
 * check three places that must agree: the widgets, m_state.settings and data.ini. A test first
 * puts the file, the loaded settings or a replacement FTP test function in place, then starts the
 * shell in Settings mode and finds the widgets by object name. Edits reach m_state.settings at
 * once, while data.ini changes only when BitBtn1 is clicked. Where BitBtn4 runs the connection
 * test, the answers to its message boxes are queued before the click, and the results are read
 * after the window has become idle.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolButton>
#include <atomic>
#include <mutex>

#include "app/connection_tests.h"
#include "desktop/field_mark.h"
#include "desktop/message_box.h"
#include "desktop_fixture.h"
#include "settings/settings_store.h"
#include "support/sshd_server.h"
#include "transfer/ftp/ftp_protocol.h"

namespace ferrybox::test {
namespace {

using SftpWindow = DesktopTest;
using Kind = FtpProtocol::Kind;

// The prefix takes 7 characters and the digest 43, so the whole text has 50. The host key cases
// below cut it at these positions with substr(7) and substr(0, 49).
const std::string kKeyOne = "SHA256:dpLDrTVAu4A8Ags67mbNiIcSMjTqDG5xQ8Ct1z/0Me0";
const std::string kKeyTwo = "SHA256:P8TM/nRYcOLA2Z9x8w/wZWyN7dQcwdfT03aw2+aF4vM";

// Removes the first match only and returns the text unchanged when there is none. The line has to
// be passed with its \r\n, or an empty line would stay behind and the byte comparison would fail.
std::string withoutLine(std::string text, const std::string& line) {
    auto at = text.find(line);
    if (at != std::string::npos) text.erase(at, line.size());
    return text;
}

TEST_F(SftpWindow, AnFtpsFileShowsFtpsAndSftpWritesOnlyItsOwnLine) {
    // There is no Protocol key here, so the choice has to come from TLS=1 alone.
    writeFile(m_dir / "data.ini", "[FTP]\r\nServer=10.0.0.1\r\nTLS=1\r\n");
    ASSERT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(m_state.settings));
    startShell(RunMode::Settings);
    auto* protocol = find<QComboBox>("ComboBoxFtpProtocol");
    EXPECT_EQ(protocol->currentIndex(), static_cast<int>(Kind::Ftps));
    auto* save = find<QAbstractButton>("BitBtn1");

    // FTP, saved once: every key the window writes is in the file now.
    protocol->setCurrentIndex(static_cast<int>(Kind::Ftp));
    save->click();
    const std::string plain = readFile(m_dir / "data.ini");
    protocol->setCurrentIndex(static_cast<int>(Kind::Sftp));
    save->click();
    const std::string sftp = readFile(m_dir / "data.ini");
    EXPECT_NE(sftp.find("Protocol=sftp\r\n"), std::string::npos) << sftp;
    // Equality of the whole text shows more than the presence of the new line: no other key, order
    // or line ending may differ between the FTP and the SFTP save.
    EXPECT_EQ(withoutLine(sftp, "Protocol=sftp\r\n"), plain);

    // And back: each choice reads back as itself.
    for (Kind kind : {Kind::Ftps, Kind::Ftp, Kind::Sftp}) {
        // The file holds sftp when the loop begins, so starting with Ftps makes each of the three
        // rounds a real change of the stored protocol.
        protocol->setCurrentIndex(static_cast<int>(kind));
        save->click();
        LiveSettings saved;
        ASSERT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(saved));
        auto read = FtpProtocol::of(saved);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind(), kind);
        // After a save, the settings in memory compared with the file must not count as changed.
        EXPECT_FALSE(SettingsStore(m_dir / "data.ini").SettingsChanged(m_state.settings));
    }
}

TEST_F(SftpWindow, AFileWithoutTheNewKeysKeepsItsBytesWhenSavedUnchanged) {
    startShell(RunMode::Settings);
    find<QAbstractButton>("BitBtn1")->click();
    // The first save sets the baseline, with the protocol, host key and key file left as they
    // were. The second save must then reproduce it byte for byte.
    const std::string before = readFile(m_dir / "data.ini");
    EXPECT_EQ(before.find("Protocol"), std::string::npos);
    EXPECT_EQ(before.find("HostKey"), std::string::npos);
    EXPECT_EQ(before.find("KeyFile"), std::string::npos);
    find<QAbstractButton>("BitBtn1")->click();
    EXPECT_EQ(readFile(m_dir / "data.ini"), before);
}

TEST_F(SftpWindow, AProtocolWrittenByHandThatIsNoneOfTheThreeIsShownAsNoChoiceAndMarked) {
    // TLS=1 stands next to the unknown name on purpose: a window that fell back to the older key
    // would show FTPS, and the check for index -1 would catch it.
    writeFile(m_dir / "data.ini", "[FTP]\r\nProtocol=scp\r\nTLS=1\r\n");
    ASSERT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(m_state.settings));
    startShell(RunMode::Settings);
    auto* protocol = find<QComboBox>("ComboBoxFtpProtocol");
    auto* mark = find<FieldMark>("MarkFTP");
    // Showing FTP or FTPS here would be a guess the deliveries do not make.
    EXPECT_EQ(protocol->currentIndex(), -1);
    EXPECT_TRUE(mark->problem().contains("scp")) << mark->problem().toStdString();
    // The unknown text stays in the settings as it was read; only a choice in the box replaces it.
    EXPECT_EQ(m_state.settings.ftpProtocol, "scp");
    protocol->setCurrentIndex(static_cast<int>(Kind::Sftp));
    EXPECT_TRUE(mark->problem().isEmpty()) << mark->problem().toStdString();
    EXPECT_EQ(m_state.settings.ftpProtocol, "sftp");
}

// What the window should show for one protocol: whether passive mode and the SFTP fields are
// enabled, and the default port its hints name.
struct ProtocolCase {
    Kind kind;
    bool passive;
    bool sftpFields;
    const char* port;
};

TEST_F(SftpWindow, OnlyTheChosenProtocolsControlsCanBeEdited) {
    startShell(RunMode::Settings);
    auto* protocol = find<QComboBox>("ComboBoxFtpProtocol");
    auto* address = find<QLineEdit>("EditFTP");
    // SFTP comes first, so the FTPS round also proves that passive mode is enabled again and the
    // key fields are disabled again after having been the other way round.
    const ProtocolCase cases[] = {
        {Kind::Sftp, false, true, "22"},
        {Kind::Ftps, true, false, "21"},
        {Kind::Ftp, true, false, "21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        protocol->setCurrentIndex(static_cast<int>(c.kind));
        EXPECT_EQ(find<QCheckBox>("CheckBoxPassMode")->isEnabled(), c.passive);
        for (const char* name : {"EditFtpHostKey", "EditFtpKeyFile", "ButtonFtpKeyFile"}) {
            EXPECT_EQ(find<QWidget>(name)->isEnabled(), c.sftpFields) << name;
        }
        // For SFTP this gives "без порта — 22", the hint for an address typed without a port.
        QString withPort = QStringLiteral("без порта — %1").arg(QLatin1String(c.port));
        EXPECT_TRUE(address->placeholderText().contains(withPort))
            << address->placeholderText().toStdString();
        EXPECT_TRUE(address->toolTip().contains(QLatin1String(c.port)));
    }
    // Passive mode keeps its value while it is greyed: FTP finds it as it was.
    EXPECT_TRUE(m_state.settings.ftpPassive);
}

struct HostKeyCase {
    Kind kind;
    std::string text;
    const char* problem;  // a part of the mark's text; nullptr: no mark
};

TEST_F(SftpWindow, TheHostKeyIsMarkedUntilItIsAFingerprint) {
    startShell(RunMode::Settings);
    auto* protocol = find<QComboBox>("ComboBoxFtpProtocol");
    auto* edit = find<QLineEdit>("EditFtpHostKey");
    auto* mark = find<FieldMark>("MarkFtpHostKey");
    // The rejected texts each break one thing: no key, a digest that is too short, another hash
    // name before the same digest, a trailing blank, and a changed last character. That last one
    // has the right length, but 43 base64 digits hold 258 bits for a 256-bit digest, so the two
    // spare bits must be zero; "0" is digit 52 and fits, "1" is digit 53 and does not. A single
    // "=" of padding is accepted.
    const HostKeyCase cases[] = {
        {Kind::Sftp, "", "не закреплён"},
        {Kind::Sftp, "SHA256:abc", "не отпечаток"},
        {Kind::Sftp, "MD5:" + kKeyOne.substr(7), "не отпечаток"},
        {Kind::Sftp, kKeyOne + " ", "не отпечаток"},
        {Kind::Sftp, kKeyOne.substr(0, 49) + "1", "не отпечаток"},
        {Kind::Sftp, kKeyOne, nullptr},
        {Kind::Sftp, kKeyOne + "=", nullptr},
        // Another protocol does not use the key.
        {Kind::Ftp, "", nullptr},
        {Kind::Ftps, "junk", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        protocol->setCurrentIndex(static_cast<int>(c.kind));
        edit->setText(QString::fromStdString(c.text));
        // The mark only warns: even a rejected text reaches the settings exactly as typed,
        // trailing blank included.
        EXPECT_EQ(m_state.settings.ftpHostKey, c.text);
        if (c.problem == nullptr) {
            EXPECT_TRUE(mark->problem().isEmpty()) << mark->problem().toStdString();
        } else {
            EXPECT_TRUE(mark->problem().contains(QString::fromUtf8(c.problem)))
                << mark->problem().toStdString();
        }
    }
}

// One click on the chooser button: existingStart says whether the field names a file that is on
// disk, expectChosen whether the field ends up with the chooser's file.
struct KeyFileCase {
    const char* name;
    bool existingStart;
    bool answered;  // false: the user cancels
    bool expectChosen;
};

TEST_F(SftpWindow, TheKeyFileChooserStartsAtTheNamedFile) {
    startShell(RunMode::Settings);
    find<QComboBox>("ComboBoxFtpProtocol")->setCurrentIndex(static_cast<int>(Kind::Sftp));
    writeFile(m_dir / "id_old", "old");
    writeFile(m_dir / "id_new", "new");
    const QString existing = QString::fromStdString((m_dir / "id_old").string());
    const QString chosen = QString::fromStdString((m_dir / "id_new").string());
    // This file is never created, so the field can name a path that does not exist.
    const QString missing = QString::fromStdString((m_dir / "id_none").string());
    auto* edit = find<QLineEdit>("EditFtpKeyFile");
    auto* mark = find<FieldMark>("MarkFtpKeyFile");
    const KeyFileCase cases[] = {
        {"a file, cancelled", true, false, false},
        {"a file, another chosen", true, true, true},
        {"no file, chosen", false, true, true},
        {"no file, cancelled", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = c.existingStart ? existing : missing;
        edit->setText(start);
        EXPECT_EQ(mark->problem().isEmpty(), c.existingStart);
        // A value no chooser call would pass, so that a button which never asks is told apart from
        // one that offers an empty start.
        QString offered = QStringLiteral("(not asked)");
        // The chooser is installed anew in each round because it refers to this round's offered
        // and c. An empty QString returned from it stands for a cancel.
        m_shell->window().setKeyFileChooser([&](QWidget*, const QString&, const QString& from) {
            offered = from;
            return c.answered ? chosen : QString();
        });
        find<QToolButton>("ButtonFtpKeyFile")->click();
        // A missing file is not offered as the starting point; the chooser then gets an empty
        // string.
        EXPECT_EQ(offered, c.existingStart ? existing : QString());
        EXPECT_EQ(edit->text(), c.expectChosen ? chosen : start);
        EXPECT_EQ(m_state.settings.ftpKeyFile, edit->text().toStdString());
    }
}

// The FTP test of a server whose key is kKeyOne: with that key pinned it passes, otherwise it
// offers the key, as the core's check does before any login.
struct KeyedServer {
    std::atomic<int> tests{0};
    std::mutex mutex;
    // One entry per run, in order. The test body uses it without the mutex, so it may do so only
    // while no run is in progress: it clears the list before the click and reads it after
    // waitForIdle.
    std::vector<std::string> pinnedSeen;

    // The returned function holds a pointer to this object, so the server has to outlive every
    // call of it. The failing report carries the offered key in its last field.
    DesktopServices::TestFunction function() {
        return [this](const LiveSettings& settings, ProcessStopper&) {
            ++tests;
            std::lock_guard lock(mutex);
            pinnedSeen.push_back(settings.ftpHostKey);
            if (settings.ftpHostKey == kKeyOne) return ConnectionTestReport{"Все Ок!", false, {}};
            return ConnectionTestReport{"Ключ сервера не закреплён", true, kKeyOne};
        };
    }
};

// testedWith lists the key each run should see, so its length is also the expected number of runs;
// questionNames are pieces of text the question must contain.
struct TrustCase {
    const char* name;
    std::string pinned;
    QMessageBox::StandardButton answer;
    std::string pinnedAfter;
    std::vector<std::string> testedWith;
    std::vector<const char*> questionNames;
};

TEST_F(SftpWindow, TheTestAsksWhetherToTrustAKeyNotPinnedAndPinsItOnYes) {
    KeyedServer server;
    m_services.ftpTest = server.function();
    startShell(RunMode::Settings);
    find<QComboBox>("ComboBoxFtpProtocol")->setCurrentIndex(static_cast<int>(Kind::Sftp));
    auto* field = find<QLineEdit>("EditFtpHostKey");
    // With kKeyTwo pinned and Yes answered, the first run sees kKeyTwo and offers kKeyOne, the
    // window puts kKeyOne in the field, and the second run sees kKeyOne and passes. With No there
    // is one run and the field keeps kKeyTwo. The checks after the loop need the last case to
    // leave kKeyOne pinned.
    const TrustCase cases[] = {
        {"nothing pinned, No", "", QMessageBox::No, "", {""}, {kKeyOne.c_str()}},
        {"another key pinned, No",
         kKeyTwo,
         QMessageBox::No,
         kKeyTwo,
         {kKeyTwo},
         {kKeyOne.c_str(), kKeyTwo.c_str(), "чужой сервер"}},
        {"nothing pinned, Yes", "", QMessageBox::Yes, kKeyOne, {"", kKeyOne}, {kKeyOne.c_str()}},
        {"another key pinned, Yes",
         kKeyTwo,
         QMessageBox::Yes,
         kKeyOne,
         {kKeyTwo, kKeyOne},
         {kKeyOne.c_str(), kKeyTwo.c_str()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(QString::fromStdString(c.pinned));
        server.pinnedSeen.clear();
        MessageBox::clearAnsweredBoxes();
        // Answers are used in the order they are queued, so the one for the question must come
        // before the one for the result box.
        MessageBox::setNextAnswer(c.answer);
        // Yes tests again with the key pinned, and that test's result comes in its box.
        if (c.answer == QMessageBox::Yes) MessageBox::setNextAnswer(QMessageBox::Ok);
        find<QAbstractButton>("BitBtn4")->click();
        ASSERT_TRUE(waitFor([] { return !MessageBox::answersPending(); }));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(server.pinnedSeen, c.testedWith);
        EXPECT_EQ(field->text().toStdString(), c.pinnedAfter);
        EXPECT_EQ(m_state.settings.ftpHostKey, c.pinnedAfter);

        const auto& boxes = MessageBox::answeredBoxes();
        // This has to be fatal, since front() and back() below need a box to exist.
        ASSERT_EQ(boxes.size(), c.answer == QMessageBox::Yes ? 2 : 1);
        EXPECT_EQ(boxes.front().title, "Проверка FTP");
        EXPECT_TRUE(boxes.front().text.endsWith("Доверять этому серверу?"));
        for (const char* named : c.questionNames) {
            EXPECT_TRUE(boxes.front().text.contains(QString::fromUtf8(named)))
                << boxes.front().text.toStdString();
        }
        if (c.answer == QMessageBox::Yes) {
            EXPECT_EQ(boxes.back().text, "Все Ок!");
        }
    }
    // The pinned key is an edit of the window like any other: in the file only after Save.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data.ini"));
    EXPECT_TRUE(m_shell->window().hasOwnEdits());
    find<QAbstractButton>("BitBtn1")->click();
    EXPECT_NE(readFile(m_dir / "data.ini").find("HostKey=" + kKeyOne + "\r\n"), std::string::npos);
}

// The window with the core's own check, in this process, against OpenSSH's sshd of the SFTP
// tests (tests/servers/sshd_server.py): the key the server shows is the one pinned.
TEST_F(SftpWindow, TheRealCheckOffersTheServersKeyAndPassesOnceItIsPinned) {
    // Without a server to start, the test is reported as skipped and not as passed.
    if (!SshdServer::available()) GTEST_SKIP() << "needs root and /usr/sbin/sshd";
    SshdServer sshd;
    const std::string user = SshdServer::kUser;
    const std::string password = SshdServer::kPassword;
    const std::string serverKey = sshd.hostKey();

    m_services.ftpTest = [](const LiveSettings& settings, ProcessStopper&) {
        return ConnectionTests::ftp(settings);
    };
    startShell(RunMode::Settings);
    find<QComboBox>("ComboBoxFtpProtocol")->setCurrentIndex(static_cast<int>(Kind::Sftp));
    // The port is written out because this sshd listens on a port of its own, which the SFTP
    // default would miss.
    find<QLineEdit>("EditFTP")->setText(QStringLiteral("127.0.0.1:%1").arg(sshd.port()));
    find<QLineEdit>("EditFTPLogin")->setText(QString::fromStdString(user));
    find<QLineEdit>("EditFTPPass")->setText(QString::fromStdString(password));
    find<QLineEdit>("EditRemoutDir")->setText(QString::fromStdString(sshd.dir().string()));
    // Yes answers the question about the server's key, Ok closes the result of the second run. If
    // the first run ended without a question, the count of two boxes below would not be met.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    find<QAbstractButton>("BitBtn4")->click();
    ASSERT_TRUE(waitFor([] { return !MessageBox::answersPending(); })) << sshd.log();
    ASSERT_TRUE(waitForIdle());

    const auto& boxes = MessageBox::answeredBoxes();
    ASSERT_EQ(boxes.size(), 2) << sshd.log();
    EXPECT_TRUE(boxes.front().text.contains(QString::fromStdString(serverKey)))
        << boxes.front().text.toStdString();
    // The field must hold the key read from the server itself, which ties the pinned text to the
    // real host key and not just to what the box displayed.
    EXPECT_EQ(find<QLineEdit>("EditFtpHostKey")->text().toStdString(), serverKey);
    EXPECT_EQ(boxes.back().text, "Все Ок!") << sshd.log();
}

}  // namespace
}  // namespace ferrybox::test
