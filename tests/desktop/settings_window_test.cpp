/*
 * Drives the settings window through its real widgets, found by object name, and checks what each
 * action does to the live settings in m_state, the data.ini file, the tray menu and the shortcut
 * files. A test that needs the window first puts its starting values in m_state, then calls
 * makeShell or startShell, because the controls are filled from those settings at that point.
 * Answers to message boxes are queued with MessageBox::setNextAnswer before the step that opens
 * the box. Keyboard tests wait until the window is active, since focus cannot be relied on before
 * that. Cases of a table mostly share one window and run in order, so each starts from the state
 * the one before it left.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "desktop/app_icons.h"
#include "desktop/field_mark.h"
#include "desktop/message_box.h"
#include "desktop/mnemonic_keys.h"
#include "desktop/up_down.h"
#include "desktop_fixture.h"
#include "settings/settings_store.h"
#include "settings/settings_table.h"
#include "shortcut_target.h"
#include "transfer/ftp/ftp_protocol.h"

namespace ferrybox::test {
namespace {

using Window = DesktopTest;

// At the window's fixed size every page's layout gets the room it asks for, so no caption is cut
// short, and the window still fits a small office screen.
TEST_F(Window, EveryCaptionOfEveryPageShowsWhole) {
    makeShell();
    m_shell->showSettings();
    auto* pages = find<QTabWidget>("PageControl1");
    for (int index = 0; index < pages->count(); ++index) {
        pages->setCurrentIndex(index);
        QWidget* page = pages->widget(index);
        // A page that has just become current gets its sizes from posted layout events, so these
        // run before anything is measured.
        QApplication::processEvents();
        SCOPED_TRACE(pages->tabText(index).toStdString());
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
        int captions = 0;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(widget);
            auto* button = qobject_cast<QAbstractButton*>(widget);
            // isVisibleTo(page) leaves out captions that are hidden on the page itself, whose
            // sizes mean nothing, without asking whether the window around the page is on screen.
            if ((!label && !button) || !widget->isVisibleTo(page)) continue;
            QString text = label ? label->text() : button->text();
            if (text.isEmpty()) continue;  // a picture or a mark
            SCOPED_TRACE(widget->objectName().toStdString());
            ++captions;
            if (label && label->wordWrap()) {
                // A wrapped label gives up width for lines, so what can be cut off is its height
                // at the width it got. Other captions stay on their lines and are checked by
                // width.
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            } else {
                EXPECT_GE(widget->width(), widget->minimumSizeHint().width());
            }
        }
        // Guards the loop above: if no captions were found, for example because the page was not
        // laid out, every size check would pass without having run.
        EXPECT_GT(captions, 3);
    }
    // It grows to fit its captions but cannot be resized: all of it must stay on a small screen.
    EXPECT_LE(m_shell->window().width(), 800);
    EXPECT_LE(m_shell->window().height(), 600);
}

// The delivery type is stored as the type list's item index, so that order is what existing
// data.ini files mean; the protocol list's index is the FtpProtocol::Kind it chooses.
TEST_F(Window, ListsKeepTheOrderTheirIndexesMean) {
    makeShell();
    auto* types = find<QComboBox>("ComboBoxTipUpload");
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->itemText(0), "Email");
    EXPECT_EQ(types->itemText(1), "FTP");
    EXPECT_EQ(types->itemText(2), "FTP/Email");
    auto* protocols = find<QComboBox>("ComboBoxFtpProtocol");
    ASSERT_EQ(protocols->count(), 3);
    // The position is taken from the enumerator itself, so moving either an enumerator or a list
    // item fails here. The delivery types above have plain numbers, as the file stores them.
    EXPECT_EQ(protocols->itemText(static_cast<int>(FtpProtocol::Kind::Ftp)), "FTP");
    EXPECT_EQ(protocols->itemText(static_cast<int>(FtpProtocol::Kind::Ftps)),
              "FTP с шифрованием (FTPS)");
    EXPECT_EQ(protocols->itemText(static_cast<int>(FtpProtocol::Kind::Sftp)), "SFTP (SSH)");
}

TEST_F(Window, HidesPasswordsAndKeepsItsFixedSize) {
    makeShell();
    EXPECT_EQ(find<QLineEdit>("EditEmailPass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>("EditFTPPass")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QTimeEdit>("PickerTimeMess")->displayFormat(), "HH:mm:ss");
    QSize size = m_shell->window().size();
    // Minimum and maximum both equal to the current size are what keeps the user from resizing the
    // window.
    EXPECT_EQ(m_shell->window().minimumSize(), size);
    EXPECT_EQ(m_shell->window().maximumSize(), size);
    Qt::WindowFlags flags = m_shell->window().windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The two flags are tested as one mask, so either button alone is enough to fail.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(m_shell->window().windowTitle(), "ferrybox 1.0.0.8");
}

// The settings table names the control of each setting the window edits: an edit there reaches
// that setting in the live model.
TEST_F(Window, EachControlTheSettingsTableNamesEditsItsSetting) {
    makeShell();
    for (const SettingRow& row : SettingsTable::rows()) {
        // A row without a control name has no widget in the window to edit.
        if (row.control.empty()) continue;
        SCOPED_TRACE(std::string(row.control));
        std::string name(row.control);
        auto* control = find<QWidget>(name.c_str());
        ASSERT_NE(control, nullptr);
        // The texts are taken before the edit, and only a difference is asked for, so one check
        // serves settings of every type.
        std::vector<std::string> before = row.liveTexts(m_state.settings);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // Each branch makes a change that cannot leave the old value. setText also goes past
            // any validator of the box, so a number box takes the extra digit even where it would
            // leave the range.
            edit->setText(edit->text() + "5");
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->toggle();
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            memo->setPlainText(memo->toPlainText() + "!");
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // Wraps round at the end: of three items, index 2 goes to 0, and an empty choice of -1
            // also goes to 0. A list of one item would stay where it is and fail the check below.
            list->setCurrentIndex((list->currentIndex() + 1) % list->count());
        } else if (auto* time = qobject_cast<QTimeEdit*>(control)) {
            // 61 seconds move both the minute and the second.
            time->setTime(time->time().addSecs(61));
        } else {
            // A new kind of control in the table needs a branch of its own here.
            ADD_FAILURE() << "no way to edit this control";
        }
        EXPECT_NE(row.liveTexts(m_state.settings), before);
    }
}

// One run of UpDown::stepBy on a box that starts with text. The sign of steps is the direction,
// step is the size of one step, and expected is the text left in the box.
struct StepCase {
    const char* name;
    int minimum, maximum, step;
    QString text;
    int steps;
    QString expected;
};

TEST_F(Window, UpDownStepsWithinItsRange) {
    // The number is brought into the range before the step, not only after it: 75 becomes 59 and
    // one down gives 58, where stepping first would give 74 and then 59. Text that is no number
    // starts from the minimum, so "abc" is 0 and one up gives 5.
    const StepCase cases[] = {
        {"up by five", 0, 720, 5, "15", 1, "20"},
        {"down by five", 0, 720, 5, "15", -1, "10"},
        {"stops at the top", 0, 720, 5, "720", 1, "720"},
        {"stops at zero", 0, 59, 1, "0", -1, "0"},
        {"a number above the range comes back", 0, 59, 1, "75", -1, "58"},
        {"no number counts as the minimum", 0, 720, 5, "abc", 1, "5"},
    };
    for (const auto& c : cases) {
        QLineEdit edit(c.text);
        // Declared after edit, so it is destroyed first and the box outlives it.
        UpDown upDown(&edit, c.minimum, c.maximum, c.step);
        upDown.stepBy(c.steps);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
    }
}

TEST_F(Window, UpDownEditsTheLiveSettingsAtOnce) {
    makeShell();
    auto* upDown = find<UpDown>("UpDown1");
    upDown->stepBy(1);
    // 15 plus one step of five. The intervals are kept as text in the settings, while alertAfter
    // below is a number.
    EXPECT_EQ(m_state.settings.checkIntervalText, "20");
    QTest::keyClick(find<QLineEdit>("EditIntervalMess"), Qt::Key_Down);
    EXPECT_EQ(m_state.settings.reminderIntervalText, "14");
    find<UpDown>("UpDownAlertAfter")->stepBy(-3);
    EXPECT_EQ(m_state.settings.alertAfter, 0);
    // Nothing has been saved, so the steps count as edits of the window although the live settings
    // already hold them.
    EXPECT_TRUE(m_shell->window().hasOwnEdits());
}

// A choice in the delivery type list and what must follow: which of tabs 1 and 2 show, and the
// number of the picture on the tray menu's send item.
struct TypeCase {
    int index;
    bool emailTab;
    bool ftpTab;
    int sendImage;
};

TEST_F(Window, DeliveryTypeShowsItsTabsAndSendPicture) {
    startShell(RunMode::Settings);
    auto* pages = find<QTabWidget>("PageControl1");
    auto* types = find<QComboBox>("ComboBoxTipUpload");
    QAction* send = m_shell->tray().menu()->findChild<QAction*>("N4");
    // The list starts at 0, so beginning with 1 and ending with 0 makes every case a real change.
    // The order also brings tab 1 back after it was hidden and hides tab 2 after it was shown.
    const TypeCase cases[] = {{1, false, true, 1}, {2, true, true, 7}, {0, true, false, 6}};
    for (const auto& c : cases) {
        types->setCurrentIndex(c.index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. The
        // tabs and the picture follow that signal, so the test sends it itself.
        emit types->activated(c.index);
        EXPECT_EQ(pages->isTabVisible(1), c.emailTab) << c.index;
        EXPECT_EQ(pages->isTabVisible(2), c.ftpTab) << c.index;
        // The picture is told by its number in a property of the action, since two QIcon objects
        // cannot be compared directly.
        EXPECT_EQ(send->property("imageIndex").toInt(), c.sendImage) << c.index;
        EXPECT_EQ(m_state.settings.deliveryType, c.index);
    }
}

TEST_F(Window, TabsFollowTheLoadedTypeAtStartButNotASetIndex) {
    // Set before the start, so the tabs have to follow the loaded value without any choice in the
    // list.
    m_state.settings.deliveryType = 1;
    startShell(RunMode::Settings);
    auto* pages = find<QTabWidget>("PageControl1");
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_TRUE(pages->isTabVisible(2));
    EXPECT_EQ(pages->currentIndex(), 0);
    // Setting the index from code (a load) leaves the tabs as the last pick made them.
    find<QComboBox>("ComboBoxTipUpload")->setCurrentIndex(0);
    EXPECT_FALSE(pages->isTabVisible(1));
}

// The list has items 0 to 2, so a stored 5 selects none of them and the index is -1. With no known
// type to go by, both tabs stay open and the send item shows the picture for both ways.
TEST_F(Window, ATypeThisProgramDoesNotKnowShowsNoItemBothTabsAndKeepsItsNumber) {
    m_state.settings.deliveryType = 5;
    startShell(RunMode::Settings);
    auto* pages = find<QTabWidget>("PageControl1");
    EXPECT_EQ(find<QComboBox>("ComboBoxTipUpload")->currentIndex(), -1);
    EXPECT_TRUE(pages->isTabVisible(1));
    EXPECT_TRUE(pages->isTabVisible(2));
    QAction* send = m_shell->tray().menu()->findChild<QAction*>("N4");
    EXPECT_EQ(send->property("imageIndex").toInt(), AppIcons::FtpAndEmail);
    // Filling the controls must not write the list's -1 back, or opening the window would lose the
    // number from the file.
    EXPECT_EQ(m_state.settings.deliveryType, 5);
}

TEST_F(Window, SenderIsCopiedIntoTheLoginWhileTheLoginIsDisabled) {
    startShell(RunMode::Settings);
    auto* auth = find<QCheckBox>("CheckBoxSmtpAu");
    auto* login = find<QLineEdit>("EditEmailLogin");
    // The box starts ticked, so this click turns it off, as the next check confirms.
    auth->click();
    EXPECT_FALSE(auth->isChecked());
    EXPECT_FALSE(login->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("EditEmailPass")->isEnabled());
    // The login is disabled now, yet it follows each key typed into the sender. The copy must
    // reach the setting as well as the box, or a save would store the old login.
    QTest::keyClicks(find<QLineEdit>("EditEmailFrom"), "a@b");
    EXPECT_EQ(login->text(), "a@b");
    EXPECT_EQ(m_state.settings.smtpLogin, "a@b");
    auth->click();
    EXPECT_TRUE(login->isEnabled());
}

// One opening of the folder chooser. With existingStart false the box holds a path that does not
// exist. expectedStart is the folder the chooser is given, and expectedText is what both the box
// and the setting hold afterwards.
struct ChooserCase {
    const char* name;
    bool existingStart;
    QString answer;  // empty: the user cancels
    QString expectedStart;
    QString expectedText;
};

TEST_F(Window, FolderChooserStartsOnlyAtAnExistingFolder) {
    makeShell();
    const QString existing = QString::fromStdString(m_dir.path().string());
    const QString chosen = QString::fromStdString((m_dir / "Sents").string());
    // A cancel keeps an existing folder, but a missing one does not come back: the start is
    // offered as empty text, and that empty text also ends up in the box and the setting.
    const ChooserCase cases[] = {
        {"existing folder, cancelled", true, "", existing, existing},
        {"existing folder, chosen", true, chosen, existing, chosen},
        {"no folder, cancelled", false, "", "", ""},
        {"no folder, chosen", false, chosen, "", chosen},
    };
    auto* edit = find<QLineEdit>("EditLocalDir");
    for (const auto& c : cases) {
        edit->setText(c.existingStart ? existing : QStringLiteral("/no/such/folder"));
        QString offeredStart, offeredCaption;
        // Takes the place of the system dialog, which would block the test. It captures locals of
        // this pass by reference, so it is good only for the call below, and the next case sets a
        // new one.
        m_shell->window().setFolderChooser(
            [&](QWidget*, const QString& caption, const QString& start) {
                offeredCaption = caption;
                offeredStart = start;
                return c.answer;
            });
        m_shell->window().chooseExportFolder();
        EXPECT_EQ(offeredCaption, "Выберите директорию.") << c.name;
        EXPECT_EQ(offeredStart, c.expectedStart) << c.name;
        EXPECT_EQ(edit->text(), c.expectedText) << c.name;
        EXPECT_EQ(m_state.settings.exportDir, c.expectedText.toStdString()) << c.name;
    }
}

TEST_F(Window, SaveShowsThePlaceholdersAndLeavesNothingChanged) {
    startShell(RunMode::Settings);
    QTest::keyClicks(find<QLineEdit>("EditFTPPass"), "secret");
    find<QAbstractButton>("BitBtn1")->click();
    // Both password boxes show the same text after Save, although only one was typed into, so the
    // text does not tell what was entered.
    EXPECT_EQ(find<QLineEdit>("EditFTPPass")->text(), "/HIDE/");
    EXPECT_EQ(find<QLineEdit>("EditEmailPass")->text(), "/HIDE/");
    // A second store on the same path compares the live settings with the file, so this checks
    // what was written and not what the window remembers.
    EXPECT_FALSE(SettingsStore(m_dir / "data.ini").SettingsChanged(m_state.settings));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "data.ini"));
    EXPECT_TRUE(m_shell->window().isVisible());
}

TEST_F(Window, ASettingChangedAndChangedBackClosesWithoutPrompt) {
    startShell(RunMode::Settings);
    auto* to = find<QLineEdit>("EditEmailTo");
    // The box ends with the text it began with. The prompt therefore has to depend on comparing
    // values, not on whether a key was pressed.
    QTest::keyClicks(to, "x");
    QTest::keyClick(to, Qt::Key_Backspace);
    // The shortcut boxes are no settings of the file: ticking one asks nothing either.
    find<QCheckBox>("CheckBoxStart")->click();
    find<QAbstractButton>("BitBtn3")->click();
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    EXPECT_FALSE(m_shell->window().isVisible());
    // The box was ticked but never saved, so closing makes no shortcut.
    EXPECT_FALSE(std::filesystem::exists(m_state.shortcuts.startup));
}

TEST_F(Window, SaveMakesAndRemovesTheShortcuts) {
    startShell(RunMode::Settings);
    auto* start = find<QCheckBox>("CheckBoxStart");
    auto* desktop = find<QCheckBox>("CheckBoxIconDeskTop");
    auto* save = find<QAbstractButton>("BitBtn1");
    start->click();
    desktop->click();
    save->click();
    // The lines below read these files, so there is no point in going on without them.
    ASSERT_TRUE(std::filesystem::exists(m_state.shortcuts.startup));
    ASSERT_TRUE(std::filesystem::exists(m_state.shortcuts.desktop));
    EXPECT_EQ(shortcutTarget(m_state.shortcuts.startup), m_state.shortcuts.exe);
    EXPECT_EQ(shortcutTarget(m_state.shortcuts.desktop), m_state.shortcuts.exe);

    // An entry that is there already is never rewritten, whatever it holds.
    writeFile(m_state.shortcuts.desktop, "mine");
    // The desktop box is still ticked, so this Save finds the entry present. The foreign text
    // "mine" would be gone if it had been written again.
    save->click();
    EXPECT_EQ(readFile(m_state.shortcuts.desktop), "mine");

    // The desktop entry still holds "mine" here, so unticking removes it whatever it holds. The
    // startup box stays ticked, and its entry must survive the same Save.
    desktop->click();
    save->click();
    EXPECT_TRUE(std::filesystem::exists(m_state.shortcuts.startup));
    EXPECT_FALSE(std::filesystem::exists(m_state.shortcuts.desktop));
}

TEST_F(Window, SaveArmsTheTimersFromTheWindow) {
    // The check interval counts only with start with system on.
    m_state.settings.startWithSystem = true;
    startShell(RunMode::Settings);
    find<UpDown>("UpDown1")->stepBy(-1);  // 15 -> 10 minutes
    // An edit alone leaves the timers as they are; Save arms them.
    EXPECT_EQ(m_shell->checkTimer().interval(), 900000);
    find<QAbstractButton>("BitBtn1")->click();
    EXPECT_TRUE(m_shell->checkTimer().isActive());
    EXPECT_EQ(m_shell->checkTimer().interval(), 600000);
}

// Runs action while a modal box is open (it answers the box itself); nullptr when none came.
QStringList buttonTextsOfNextBox(const std::function<void()>& action) {
    QStringList texts;
    QTimer poll;
    // The action blocks inside the box's own event loop, so the answer has to come from a timer
    // that fires in there. It looks again every 10 ms until a message box is the active modal
    // widget.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        poll.stop();
        // The texts are read before the click, because the click ends the box and it may be gone
        // afterwards. The box must have a Cancel button.
        for (QAbstractButton* button : box->buttons()) texts.append(button->text());
        box->button(QMessageBox::Cancel)->click();
    });
    // Started before the action, since nothing after it runs until the box is closed. If no box
    // opens, the action returns at once and the list stays empty.
    poll.start(10);
    action();
    return texts;
}

TEST_F(Window, ClosePromptButtonsAreRussian) {
    startShell(RunMode::Settings);
    QTest::keyClicks(find<QLineEdit>("EditEmailTo"), "new@example.org");
    QStringList texts = buttonTextsOfNextBox([this] { find<QAbstractButton>("BitBtn3")->click(); });
    // The order of the buttons depends on the platform's style, so only the set of texts is
    // compared.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"Да", "Нет", "Отмена"}));
    // Cancel kept the window and its edit.
    EXPECT_TRUE(m_shell->window().isVisible());
    EXPECT_EQ(m_state.settings.emailTo, "new@example.org");
}

// The named control that has the keyboard focus (a time picker's inner line edit counts as the
// picker).
QString focusedControl(const QStringList& names) {
    // Climbs from the focused widget through its parents and stops at the first one that is in
    // names, so focus on an inner part is reported as the control around it.
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (names.contains(widget->objectName())) return widget->objectName();
    }
    // With no match the focused widget's own name is given, so a failed comparison shows where the
    // focus went. Without any focus the result is empty.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The Tab order of one page: page is the tab index and controls leaves out the two window buttons,
// which follow on every page. The protocol decides which fields the FTP page shows, so that page
// is listed once for each set.
struct PageOrder {
    int page;
    QStringList controls;
    FtpProtocol::Kind protocol = FtpProtocol::Kind::Ftp;
};

TEST_F(Window, TabWalksEveryControlOfEachPageInOrder) {
    // With "Запускать с системой" ticked, so that the check interval takes part.
    m_state.settings.startWithSystem = true;
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QStringList buttons = {"BitBtn1", "BitBtn3"};
    const PageOrder pages[] = {
        {0,
         {"CheckBoxStart", "CheckBoxIconDeskTop", "EditLocalDir", "SpeedButton1",
          "ComboBoxTipUpload", "EditIntervalCheck", "EditAlertAfter", "PickerTimeMess",
          "EditIntervalMess", "MemoMess"}},
        {1,
         {"EditEmailTo", "EditEmailFrom", "EditSmtp", "CheckBoxSmtpAu", "CheckBoxSSL",
          "EditEmailLogin", "EditEmailPass", "BitBtn2"}},
        {2,
         {"EditFTP", "ComboBoxFtpProtocol", "EditFTPLogin", "EditFTPPass", "CheckBoxPassMode",
          "EditRemoutDir", "CheckBoxTempUpload", "BitBtn4"}},
        // SFTP's own fields take the place of passive mode.
        {2,
         {"EditFTP", "ComboBoxFtpProtocol", "EditFTPLogin", "EditFTPPass", "EditRemoutDir",
          "CheckBoxTempUpload", "EditFtpHostKey", "EditFtpKeyFile", "ButtonFtpKeyFile", "BitBtn4"},
         FtpProtocol::Kind::Sftp},
    };
    auto* tabs = find<QTabWidget>("PageControl1");
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        // Setting the index from code is enough here: unlike the delivery type, the protocol's
        // fields change without the activated signal.
        find<QComboBox>("ComboBoxFtpProtocol")->setCurrentIndex(static_cast<int>(page.protocol));
        tabs->setCurrentIndex(page.page);
        // Each walk starts on the tab bar, so the first Tab has to enter the page at its first
        // control.
        tabs->tabBar()->setFocus();
        QStringList expected = page.controls + buttons;
        QStringList walked;
        // One press for each expected control, so the first page takes 10 + 2 = 12. A skipped or
        // extra control shifts the rest of the list and shows up in the comparison.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(focusedControl(expected));
        }
        EXPECT_EQ(walked, expected);
    }
}

TEST_F(Window, TabLeavesTheMessageBoxAndEnterClosesNothing) {
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* memo = find<QPlainTextEdit>("MemoMess");
    memo->setFocus();
    QTest::keyClicks(memo, "message");
    // A plain text edit takes Tab as a character by default, which would trap a keyboard user.
    // Here it must move on to Save, the control after the last one of the page.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "BitBtn1");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "EditIntervalMess");
    EXPECT_FALSE(memo->toPlainText().contains(QLatin1Char('\t')));

    // Enter in a one-line box is no Save or Close: the window stays and nothing is asked.
    for (auto* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->isEnabled() || edit->objectName().isEmpty()) continue;
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible()) << edit->objectName().toStdString();
    }
    EXPECT_TRUE(MessageBox::answeredBoxes().isEmpty());
    // Save leaves the window open, so visibility alone would not reveal it. The absence of the
    // file shows that no Enter saved.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "data.ini"));
}

TEST_F(Window, AKeyboardAloneFillsAndSavesAPage) {
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* tabs = find<QTabWidget>("PageControl1");
    tabs->tabBar()->setFocus();
    // Ctrl+Tab goes to the next page; Tab walks into it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(tabs->currentIndex(), 2);
    // One Tab from the tab bar lands on the page's first box, the server, and the text goes
    // wherever the focus is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "ftp.example.org");
    // Protocol, login, password, passive, remote folder, temporary names, Check, then Save.
    for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "BitBtn1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Loaded from the file into a fresh object, so a value that was typed but never written cannot
    // pass.
    LiveSettings saved;
    ASSERT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(saved));
    EXPECT_EQ(saved.ftpServer, "ftp.example.org");
}

// One key pressed together with Alt and the button it must click.
struct AltCase {
    const char* name;
    Qt::Key key;
    const char* pressed;  // object name; nullptr: nothing is pressed
};

TEST_F(Window, AltLettersPickByThePlaceOfTheKeyAndNeverType) {
    // Replaces the connection test before the shell starts, so the test button reports at once and
    // needs no server.
    m_services.ftpTest = [](const LiveSettings&, ProcessStopper&) {
        return ConnectionTestReport{"Все Ок!", false};
    };
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    auto* password = find<QLineEdit>("EditFTPPass");
    // With an English layout the keys of "С" and "П" type C and G.
    const AltCase cases[] = {
        {"Alt+C is Save", Qt::Key_C, "BitBtn1"},
        {"Alt+G is the test", Qt::Key_G, "BitBtn4"},
        {"Alt+С as the Russian layout types it", static_cast<Qt::Key>(u'С'), "BitBtn1"},
        {"Alt+Q picks nothing", Qt::Key_Q, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        password->setFocus();
        // The spy counts only clicks made after it exists, so it is set up before the key is sent.
        // It stays empty for the case where nothing may be pressed.
        std::unique_ptr<QSignalSpy> clicked;
        if (c.pressed) {
            clicked = std::make_unique<QSignalSpy>(find<QAbstractButton>(c.pressed),
                                                   &QAbstractButton::clicked);
        }
        // As a string_view the name is compared by its letters; comparing the bare pointers would
        // not do that.
        std::string_view pressed = c.pressed ? c.pressed : "";
        // The connection test ends in a message box. Its answer is queued for that case alone,
        // since in the others no box comes to use it up.
        if (pressed == "BitBtn4") MessageBox::setNextAnswer(QMessageBox::Ok);
        // The text goes with the key, as a keyboard gives it (QTest knows only Latin keys).
        QString typed = QChar(static_cast<char16_t>(c.key)).toLower();
        QTest::sendKeyEvent(QTest::Click, password, c.key, typed, Qt::AltModifier);
        if (clicked) {
            // The count is looked at first, because wait only notices a click that comes after it
            // is called.
            EXPECT_TRUE(clicked->count() == 1 || clicked->wait(5000));
        }
        // The connection test must be over before the next case presses a key.
        ASSERT_TRUE(waitForIdle());
        // Nothing typed: the box is empty, or shows the placeholder that Save puts there.
        EXPECT_TRUE(password->text().isEmpty() || password->text() == "/HIDE/")
            << password->text().toStdString();
    }
    // The only box is the report of the connection test: neither Save nor Alt+Q may ask anything.
    EXPECT_EQ(MessageBox::answeredBoxes().size(), 1);
    // The pairs are keys in the same place on the English and Russian layouts, looked up once in
    // each direction.
    EXPECT_EQ(MnemonicKeys::otherLayoutKey(Qt::Key_C), u'С');
    EXPECT_EQ(MnemonicKeys::otherLayoutKey(u'З'), Qt::Key_P);
}

// Keys pressed one after another in a number box that holds start, and the text they must leave.
struct NumberCase {
    const char* name;
    QString start;
    std::vector<Qt::Key> keys;
    QString expected;
};

TEST_F(Window, NumberBoxesTakeTypedDigitsWithinTheirRangeAndTheirKeys) {
    // Without this the interval box is disabled and takes no keys.
    m_state.settings.startWithSystem = true;
    startShell(RunMode::Settings);
    auto* box = find<QLineEdit>("EditIntervalCheck");
    // The range is 0 to 720 in steps of five. 8 and 0 give 80, and another 0 would make 800, so it
    // is refused. A refused letter leaves the selected 15 selected, so the 4 after it replaces it.
    // Page Up adds 10 * 5 to 15 and gives 65; Page Down would reach -35 and stops at 0.
    const NumberCase cases[] = {
        {"typed over", "15", {Qt::Key_7, Qt::Key_2, Qt::Key_0}, "720"},
        {"a digit that leaves the range is refused", "15", {Qt::Key_8, Qt::Key_0, Qt::Key_0}, "80"},
        {"letters are refused", "15", {Qt::Key_A, Qt::Key_4}, "4"},
        {"the arrows still step by five", "15", {Qt::Key_Up}, "20"},
        {"Page Up steps ten times", "15", {Qt::Key_PageUp}, "65"},
        {"Page Down stops at the minimum", "15", {Qt::Key_PageDown}, "0"},
        {"Home is the minimum", "15", {Qt::Key_Home}, "0"},
        {"End is the maximum", "15", {Qt::Key_End}, "720"},
    };
    for (const auto& c : cases) {
        box->setText(c.start);
        box->setFocus();
        // Qt's codes for digits and letters lie between Key_0 and Key_Z, with the arrow and paging
        // keys far above. Typed text has to replace the old number, so it is selected first;
        // stepping keys start from it as it is.
        bool typing = c.keys.front() >= Qt::Key_0 && c.keys.front() <= Qt::Key_Z;
        if (typing) box->selectAll();
        for (Qt::Key key : c.keys) QTest::keyClick(box, key);
        EXPECT_EQ(box->text(), c.expected) << c.name;
        EXPECT_EQ(m_state.settings.checkIntervalText, c.expected.toStdString()) << c.name;
    }
    // A box typed empty and finished with Enter (or left) shows the number that counts.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    // An empty box is no number and so counts as the minimum, which is 0.
    EXPECT_EQ(box->text(), "0");
    EXPECT_EQ(m_state.settings.checkIntervalText, "0");
}

TEST_F(Window, TheReminderTimeTakesDigitsTypedWithoutASelection) {
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* picker = find<QTimeEdit>("PickerTimeMess");
    // The picker's text is held by a line edit inside it, and that is where the cursor and the
    // typed digits go.
    auto* inner = picker->findChild<QLineEdit*>();
    ASSERT_NE(inner, nullptr);
    picker->setFocus();
    // The cursor in the hours, nothing selected, as a click leaves it.
    inner->deselect();
    inner->setCursorPosition(1);
    QTest::keyClicks(inner, "09");
    EXPECT_EQ(picker->time().hour(), 9);
    EXPECT_EQ(m_state.settings.reminderTime.hour, 9);
}

TEST_F(Window, EscapeActsAsClose) {
    startShell(RunMode::Settings);
    SettingsWindow& window = m_shell->window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* to = find<QLineEdit>("EditEmailTo");
    QTest::keyClicks(to, "new@example.org");
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    QTest::keyClick(to, Qt::Key_Escape);
    // Stops here if no box came, because front() needs one.
    ASSERT_EQ(MessageBox::answeredBoxes().size(), 1);
    EXPECT_EQ(MessageBox::answeredBoxes().front().text, "Настройки были изменены! Сохранить?");
    EXPECT_TRUE(window.isVisible());
    // Cancel kept the edit, so the second Escape asks again. No closes the window without saving.
    MessageBox::setNextAnswer(QMessageBox::No);
    QTest::keyClick(to, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(m_finished);
}

TEST_F(Window, SaveSaysThatItSaved) {
    startShell(RunMode::Settings);
    EXPECT_EQ(m_shell->window().savedText(), "");
    find<QAbstractButton>("BitBtn1")->click();
    EXPECT_EQ(m_shell->window().savedText(), "Настройки сохранены");
    // Gone with the window: it speaks of this save, not of the next opening.
    find<QAbstractButton>("BitBtn3")->click();
    // Nothing was changed since Save, so the close above asked nothing and the window can be
    // opened again at once.
    m_shell->showSettings();
    EXPECT_EQ(m_shell->window().savedText(), "");
}

TEST_F(Window, TheCheckIntervalIsShownDisabledWithItsReasonUnlessStartWithSystem) {
    startShell(RunMode::Settings);
    auto* start = find<QCheckBox>("CheckBoxStart");
    auto* interval = find<QLineEdit>("EditIntervalCheck");
    auto* note = find<QLabel>("LabelIntervalNote");
    // The first half of the test relies on the box starting unticked.
    ASSERT_FALSE(start->isChecked());
    EXPECT_FALSE(interval->isEnabled());
    // The up-down is a widget of its own and has to be switched together with the box it steps.
    EXPECT_FALSE(find<UpDown>("UpDown1")->isEnabled());
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Работает, только если отмечено «Запускать с системой».");
    // The controls follow the tick at once, with no Save in between.
    start->click();
    EXPECT_TRUE(interval->isEnabled());
    EXPECT_TRUE(find<UpDown>("UpDown1")->isEnabled());
    EXPECT_FALSE(note->isVisible());
}

TEST_F(Window, AMissingExportFolderIsMarkedAndCanBeMade) {
    startShell(RunMode::Settings);
    auto* edit = find<QLineEdit>("EditLocalDir");
    auto* mark = find<FieldMark>("MarkLocalDir");
    auto* make = find<QAbstractButton>("MarkLocalDirAction");
    const QString missing = QString::fromStdString((m_dir / "export" / "new").string());
    edit->setText(missing);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->problem(), "Такого каталога нет: файлы не будут отправляться.");
    EXPECT_TRUE(make->isVisible());
    // Making the folder must also check the path again, since the text of the box has not changed
    // and no edit would do it.
    make->click();
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "export" / "new"));
    EXPECT_FALSE(mark->isVisible());

    edit->clear();
    EXPECT_EQ(mark->problem(), "Каталог не указан: файлы не будут отправляться.");
    // An empty path names no folder to make, so the mark stays without its button.
    EXPECT_FALSE(make->isVisible());
    // Save still takes what the user chose.
    edit->setText(missing + "2");
    find<QAbstractButton>("BitBtn1")->click();
    LiveSettings saved;
    ASSERT_TRUE(SettingsStore(m_dir / "data.ini").LoadSettings(saved));
    EXPECT_EQ(saved.exportDir, (missing + "2").toStdString());
    EXPECT_TRUE(mark->isVisible());
}

// An address typed into edit and what the field mark beside it must say.
struct AddressCase {
    const char* edit;
    const char* mark;
    const char* text;
    const char* named;  // what the mark quotes; nullptr: no mark
};

TEST_F(Window, AnAddressThatCannotBeReadIsMarked) {
    startShell(RunMode::Settings);
    // The FTP mark quotes just the port it cannot use, either no number or above the limit of
    // 65535, while the SMTP mark quotes the whole address. An empty FTP box is no mistake. The
    // brackets of [::1]:2525 keep the colons of the address apart from the one before the port.
    const AddressCase cases[] = {
        {"EditFTP", "MarkFTP", "127.0.0.1:abc", "abc"},
        {"EditFTP", "MarkFTP", "127.0.0.1:70000", "70000"},
        {"EditFTP", "MarkFTP", "ftp.example.org:2121", nullptr},
        {"EditFTP", "MarkFTP", "", nullptr},
        {"EditSmtp", "MarkSmtp", "127.0.0.1:abc", "127.0.0.1:abc"},
        {"EditSmtp", "MarkSmtp", "mail.example.org/path", "mail.example.org/path"},
        {"EditSmtp", "MarkSmtp", "[::1]:2525", nullptr},
    };
    for (const auto& c : cases) {
        find<QLineEdit>(c.edit)->setText(c.text);
        auto* mark = find<FieldMark>(c.mark);
        // The mark's text is checked and not whether it is visible: these boxes are on pages that
        // are not current, where isVisible is false in any case. The comparison fails both for a
        // missing mark and for one too many.
        EXPECT_EQ(!mark->problem().isEmpty(), c.named != nullptr) << c.edit << " " << c.text;
        if (c.named) {
            EXPECT_TRUE(mark->problem().contains(c.named)) << mark->problem().toStdString();
        }
    }
}

TEST_F(Window, NoAfterAChangedDeliveryTypeTakesBackTheSendPictureAndTabs) {
    startShell(RunMode::Settings);
    auto* types = find<QComboBox>("ComboBoxTipUpload");
    QAction* send = m_shell->tray().menu()->findChild<QAction*>("N4");
    ASSERT_EQ(types->currentIndex(), 0);
    types->setCurrentIndex(1);
    // Sent by hand, as setCurrentIndex alone does not count as the user's choice.
    emit types->activated(1);
    EXPECT_EQ(send->property("imageIndex").toInt(), AppIcons::Ftp);
    MessageBox::setNextAnswer(QMessageBox::No);
    find<QAbstractButton>("BitBtn3")->click();
    // The choice had already reached the live settings, the tabs and the tray menu, so No has to
    // put back all three and not only close the window.
    EXPECT_EQ(m_state.settings.deliveryType, 0);
    EXPECT_EQ(send->property("imageIndex").toInt(), AppIcons::Email);
    EXPECT_TRUE(find<QTabWidget>("PageControl1")->isTabVisible(1));
    EXPECT_FALSE(find<QTabWidget>("PageControl1")->isTabVisible(2));
}

TEST_F(Window, ControlsAUserCannotGuessCarryATooltip) {
    makeShell();
    // Some names are labels, since the mouse may rest on the caption and not on the box. Tooltips
    // can be read without the window being shown, so fields hidden for the current protocol are
    // checked too.
    for (const char* name :
         {"EditLocalDir", "Label1", "CheckBoxPassMode", "ComboBoxFtpProtocol", "CheckBoxTempUpload",
          "EditAlertAfter", "LabelAlertAfter", "EditFtpHostKey", "EditFtpKeyFile", "EditFTP"}) {
        EXPECT_FALSE(find<QWidget>(name)->toolTip().isEmpty()) << name;
    }
    // The 0 in these boxes means off, which the number itself does not tell, so the tooltip has to
    // say it.
    for (const char* name : {"EditIntervalCheck", "EditIntervalMess", "EditAlertAfter"}) {
        EXPECT_TRUE(find<QWidget>(name)->toolTip().contains("0 = выключено")) << name;
    }
}

}  // namespace
}  // namespace ferrybox::test
