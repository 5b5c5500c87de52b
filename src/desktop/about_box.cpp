/*
 * Builds the About dialog from labels and a button, then fills the labels from the build settings
 * and gives the main window a title with the same name and version. The constructor makes the
 * labels first, because FillVersionInfo writes to them through the member pointers. The author
 * label works as a link: the dialog filters that label's events and turns a mouse press into
 * opening a mailto address.
 */
#include "desktop/about_box.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "build_config.h"
#include "desktop/app_icons.h"

namespace ferrybox {
namespace {

// The panel's minimum size is derived from these two: 228 - 4 = 224 wide and 135 - 32 = 103 high.
constexpr int kDesignWidth = 228;
constexpr int kDesignHeight = 135;

// The label is made without a parent; it gets one, and with it an owner, when its layout becomes
// part of the panel's layout.
QLabel* namedLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* mainWindow, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Asked for only where it is installed: otherwise Qt would put some other family in its place
    // at 8 points. Elsewhere the inherited font stays.
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
        setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    }

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The design size is the least; longer texts or wider fonts make the box grow.
    panel->setMinimumSize(kDesignWidth - 4, kDesignHeight - 32);

    auto* icon = namedLabel("ProgramIcon", QString());
    icon->setPixmap(AppIcons::programPixmap(32));
    icon->setFixedSize(32, 32);

    // Captions and values sit in a grid, so a wider font moves the values instead of running
    // the caption into them.
    m_productName = namedLabel("ProductName", QStringLiteral("ProductName"));
    // A placeholder, like the product name above: FillVersionInfo overwrites both before the
    // constructor returns.
    m_version = namedLabel("Version", QStringLiteral("Версия:"));
    m_copyright = namedLabel("Copyright", QString());
    QPalette blue = m_copyright->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_copyright->setPalette(blue);
    QFont underlined = m_copyright->font();
    underlined.setUnderline(true);
    m_copyright->setFont(underlined);
    m_copyright->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the presses are caught in eventFilter.
    m_copyright->installEventFilter(this);
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(4);
    texts->setVerticalSpacing(3);
    texts->addWidget(namedLabel("Label3", QStringLiteral("Название:")), 0, 0);
    texts->addWidget(m_productName, 0, 1);
    texts->addWidget(namedLabel("Label1", QStringLiteral("Версия:")), 1, 0);
    texts->addWidget(m_version, 1, 1);
    texts->addWidget(namedLabel("Label4", QStringLiteral("Автор:")), 2, 0);
    texts->addWidget(m_copyright, 2, 1);
    // The value column takes the spare width, which keeps the captions close to their values.
    texts->setColumnStretch(1, 1);

    m_comments = namedLabel("Comments", QStringLiteral("Описание:"));
    m_comments->setWordWrap(true);
    m_comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* top = new QHBoxLayout;
    top->setSpacing(22);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->setSpacing(6);
    panelLayout->addLayout(top);
    panelLayout->addWidget(m_comments);

    // "ОК" in Cyrillic letters, as the Russian system's own buttons read.
    auto* ok = new QPushButton(QStringLiteral("ОК"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setMinimumSize(75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    layout->addWidget(panel);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The dialog follows its layout's size hint, so it adapts to the texts set below and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FillVersionInfo(mainWindow);
}

void AboutBox::FillVersionInfo(QWidget* mainWindow) {
    // A Linux executable carries no version resource: the build settings stand in for it, and
    // the version is the text that the update check compares.
    m_productName->setText(QString::fromUtf8(build::kProductName));
    m_version->setText(QString::fromUtf8(build::kVersion));
    m_copyright->setText(QString::fromUtf8(build::kAuthor));
    m_comments->setText(QStringLiteral("Описание: ") + QString::fromUtf8(build::kDescription));
    // Without a main window only the box's own labels are filled.
    if (mainWindow != nullptr) {
        mainWindow->setWindowTitle(m_productName->text() + QLatin1Char(' ') + m_version->text());
    }
}

QUrl AboutBox::mailLink() {
    return QUrl(QStringLiteral("mailto:") + QString::fromUtf8(build::kAuthorMail) +
                QStringLiteral("?subject=ferryboxwithftp"));
}

void AboutBox::CopyrightMouseDown() { QDesktopServices::openUrl(mailLink()); }

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the handling of the press here, so the label never sees it; other events
    // take the usual way through QDialog.
    if (watched == m_copyright && event->type() == QEvent::MouseButtonPress) {
        CopyrightMouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ferrybox
