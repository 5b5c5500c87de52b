/*
 * Builds the settings window and joins its pages, its buttons and the edit rules held in m_edits.
 * Save, Close, reload and the close query are handed to m_edits, which calls back through the
 * privately inherited SettingsEditView to ask, show errors, redraw the pages or hide the window.
 * Connection tests and timer arming leave as signals for the program around it. The size is fixed,
 * so whatever changes the height of the content has to go through fixSize.
 */
#include "desktop/settings_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "desktop/app_icons.h"
#include "desktop/email_page.h"
#include "desktop/field_mark.h"
#include "desktop/ftp_page.h"
#include "desktop/general_page.h"
#include "desktop/message_box.h"
#include "desktop/mnemonic_keys.h"
#include "desktop/page_widgets.h"
#include "desktop/qt_translation.h"
#include "platform/shortcut_file.h"

namespace ferrybox {
namespace {

constexpr int kDesignWidth = 259;
constexpr int kDesignHeight = 308;
constexpr int kSavedShownMs = 5000;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// m_edits gets this window as its view before any page exists: the page pointers are declared
// after it and are not even null yet. Its constructor may therefore keep the reference but must
// not call the view.
SettingsWindow::SettingsWindow(LiveSettings& model, SettingsStore& store, ShortcutPaths shortcuts,
                               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_model(model),
      m_shortcuts(std::move(shortcuts)),
      m_edits(model, store, *this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowIcon(AppIcons::programIcon());
    setLocale(ProgramLocale());
    // Without Tahoma the default font stays, and fixSize makes room if that font is wider.
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        setFont(QFont(QStringLiteral("Tahoma"), 8));
    }

    addPages();
    auto* save = named(new QPushButton(QStringLiteral("&Сохранить")), "BitBtn1");
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* close = named(new QPushButton(QStringLiteral("&Закрыть")), "BitBtn3");
    close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (auto* button : {save, close}) button->setMinimumSize(90, 25);
    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });

    m_notice = named(new QLabel, "LabelNotice");
    m_notice->setWordWrap(true);
    m_notice->hide();
    // Save says that it saved: a click that changed nothing visible must not leave one unsure.
    m_saved = named(new QLabel(QStringLiteral("Настройки сохранены")), "LabelSaved");
    m_saved->hide();
    m_savedTimer = new QTimer(this);
    m_savedTimer->setSingleShot(true);
    connect(m_savedTimer, &QTimer::timeout, m_saved, &QLabel::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saved);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_pages);
    layout->addWidget(m_notice);
    layout->addLayout(buttons);

    // The marks are connected before the first refresh, so one that appears while the loaded
    // values are shown already resizes the window.
    connectPages();
    refreshFromModel();
    // Has to follow the layout calls above: they make the two buttons children of this window, and
    // findChild finds them only then.
    setKeyboardOrder();
    new MnemonicKeys(this);
    fixSize();
}

void SettingsWindow::addPages() {
    m_pages = named(new QTabWidget, "PageControl1");
    // All three tabs stay in sight: the window grows to them where the fonts are wider.
    m_pages->setUsesScrollButtons(false);
    // The pages are created without a parent; addTab hands them to the tab widget, which deletes
    // them with itself.
    m_general = new GeneralPage(m_model);
    m_email = new EmailPage(m_model);
    m_ftp = new FtpPage(m_model);
    m_pages->addTab(m_general, AppIcons::image(AppIcons::GeneralSettings),
                    QStringLiteral("Основные"));
    m_pages->addTab(m_email, AppIcons::image(AppIcons::Email), QStringLiteral("Настройка Email"));
    m_pages->addTab(m_ftp, AppIcons::image(AppIcons::Ftp), QStringLiteral("Настройка FTP"));
}

void SettingsWindow::connectPages() {
    connect(m_general, &GeneralPage::deliveryTypePicked, this,
            [this] { showTabsForDeliveryType(); });
    connect(m_email->testRow().test(), &QPushButton::clicked, this,
            &SettingsWindow::emailTestRequested);
    connect(m_ftp->testRow().test(), &QPushButton::clicked, this,
            &SettingsWindow::ftpTestRequested);
    // Both Cancel buttons raise the same signal, which does not say whose row was clicked.
    for (ConnectionTestRow* row : {&m_email->testRow(), &m_ftp->testRow()}) {
        connect(row->cancel(), &QPushButton::clicked, this, &SettingsWindow::testCancelRequested);
    }
    // Takes the marks that exist now, at any depth below the tabs; a mark created later would not
    // resize the window.
    for (FieldMark* mark : m_pages->findChildren<FieldMark*>()) {
        connect(mark, &FieldMark::shownChanged, this, [this] { fixSize(); });
    }
}

void SettingsWindow::setKeyboardOrder() {
    // Tab walks each page top to bottom as it reads, then on to Save and Close.
    QList<QWidget*> order = {m_pages->tabBar()};
    order += m_general->keyboardOrder();
    order += m_email->keyboardOrder();
    order += m_ftp->keyboardOrder();
    order += {findChild<QPushButton*>(QStringLiteral("BitBtn1")),
              findChild<QPushButton*>(QStringLiteral("BitBtn3"))};
    // Each call links one neighbouring pair, so the list must hold no null and keep its order for
    // the chain to stay whole.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void SettingsWindow::showSaved() {
    m_saved->show();
    // Starting a running timer begins its period anew: a second save 3 seconds after the first
    // keeps the line up until 8 seconds after the first.
    m_savedTimer->start(kSavedShownMs);
}

QString SettingsWindow::savedText() const {
    // isVisible is also false while the window itself is hidden, so the text is empty then too.
    return m_saved->isVisible() ? m_saved->text() : QString();
}

void SettingsWindow::refreshFromModel() {
    m_general->refreshFromModel();
    m_email->refreshFromModel();
    m_ftp->refreshFromModel();
}

void SettingsWindow::setFolderChooser(PathChooser chooser) {
    m_general->setFolderChooser(std::move(chooser));
}

void SettingsWindow::setKeyFileChooser(PathChooser chooser) {
    m_ftp->setKeyFileChooser(std::move(chooser));
}

void SettingsWindow::setTestButtonsEnabled(bool enabled) {
    m_email->testRow().test()->setEnabled(enabled);
    m_ftp->testRow().test()->setEnabled(enabled);
}

void SettingsWindow::showRunningTest(TestButton running) {
    // Both rows are set on every call, so starting one test resets the other row and None resets
    // both.
    m_email->testRow().showRunning(running == TestButton::Email);
    m_ftp->testRow().showRunning(running == TestButton::Ftp);
}

bool SettingsWindow::hasOwnEdits() const { return m_edits.hasOwnEdits(); }

void SettingsWindow::fileChangedOutside() { m_edits.fileChangedOutside(); }

void SettingsWindow::showNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    // Comes after the visibility change, since a hidden label takes no room in the size hint.
    fixSize();
}

void SettingsWindow::keepReachable(bool reachable) { m_keepReachable = reachable; }

void SettingsWindow::showFirstTab() { m_pages->setCurrentWidget(m_general); }

void SettingsWindow::hideWindow() {
    // A window opened again soon after must not still confirm the earlier save.
    m_saved->hide();
    if (m_keepReachable) {
        showMinimized();
    } else {
        hide();
    }
}

void SettingsWindow::chooseExportFolder() { m_general->chooseExportFolder(); }

void SettingsWindow::pinFtpHostKey(const QString& fingerprint) {
    m_ftp->pinHostKey(fingerprint);
    // Brings the filled field into view, as the key is not written to the file here.
    m_pages->setCurrentWidget(m_ftp);
}

void SettingsWindow::showTabsForDeliveryType() {
    std::optional<DeliveryType> type = m_general->deliveryType();
    // Each tab is hidden only by the other channel's type: Email hides the FTP tab, Ftp hides the
    // e-mail tab. An empty type differs from both, so both tabs stay.
    m_pages->setTabVisible(m_pages->indexOf(m_email), type != DeliveryType::Ftp);
    m_pages->setTabVisible(m_pages->indexOf(m_ftp), type != DeliveryType::Email);
    emit sendImageChanged(AppIcons::imageForDeliveryType(type));
}

bool SettingsWindow::saveSettings() { return m_edits.save(); }

bool SettingsWindow::reloadSettings() { return m_edits.reload(); }

void SettingsWindow::applyShortcuts() {
    // A shortcut that exists is never rewritten, whatever it points to.
    auto update = [this](bool wanted, const std::filesystem::path& shortcut) {
        bool present = ShortcutFile::exists(shortcut);
        if (wanted && !present) ShortcutFile::create(shortcut, m_shortcuts.exe);
        if (!wanted && present) ShortcutFile::remove(shortcut);
    };
    update(m_model.startWithSystem, m_shortcuts.startup);
    update(m_model.desktopShortcut, m_shortcuts.desktop);
}

void SettingsWindow::closeWindow() { m_edits.close(); }

bool SettingsWindow::mayClose() { return m_edits.closeQuery(); }

SettingsEditView::Answer SettingsWindow::askSaveChanges() {
    switch (MessageBox::askSaveChanges(this)) {
        case QMessageBox::Yes:
            return Answer::Save;
        case QMessageBox::No:
            return Answer::Discard;
        // Any result other than Yes or No, such as the box being dismissed, ends here and neither
        // saves nor discards.
        default:
            return Answer::Keep;
    }
}

void SettingsWindow::showError(const SettingsError& error) {
    MessageBox::critical(this, fromUtf8(error.message));
}

void SettingsWindow::showModel() { refreshFromModel(); }

void SettingsWindow::settingsApplied() { emit timersNeedArming(); }

void SettingsWindow::settingsSaved() {
    applyShortcuts();
    showSaved();
}

void SettingsWindow::followDeliveryType() { showTabsForDeliveryType(); }

void SettingsWindow::showEvent(QShowEvent* event) {
    m_email->enableLoginFields();
    // The folder may have come or gone while the window was hidden.
    m_general->checkExportFolder();
    QWidget::showEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // The close box asks the program to end: the program runs the close query and decides. It
    // is asked first, since a closed window looks like a hidden one and ends all sending; a
    // session that ends asks nothing, so that a question never holds up the log-out.
    event->ignore();
    // While the session is being saved the first test fails, the box is skipped and the request
    // goes out at once.
    if (!qApp->isSavingSession() && MessageBox::askEndProgram(this) != QMessageBox::Yes) return;
    emit closeRequested();
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
    // The key arrives here only if the focused control left it unhandled. Escape with a modifier
    // goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::fixSize() {
    // A mark shown or hidden just now counts only once the layout has taken it in.
    if (layout() != nullptr) layout()->activate();
    // The design size is a lower bound for each side on its own: a hint of 240 by 330 gives 259 by
    // 330. The hint is taken afresh each time, so the window also shrinks when a mark or the
    // notice goes.
    QSize wanted = sizeHint().expandedTo(QSize(kDesignWidth, kDesignHeight));
    setFixedSize(wanted);
}

}  // namespace ferrybox
