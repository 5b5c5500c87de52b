#include "desktop/about_box.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "build_config.h"
#include "desktop/app_icons.h"

namespace ferrybox {
namespace {

QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* mainWindow, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
        setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    }

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(2, 2, 223, 103);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(AppIcons::programPixmap(32));
    icon->setGeometry(8, 8, 32, 32);

    // Labels may be wider than at design time: the fonts of this desktop are not the designer's.
    placedLabel(panel, "Label3", QStringLiteral("Название:"), {62, 8, 60, 15});
    m_productName =
        placedLabel(panel, "ProductName", QStringLiteral("ProductName"), {122, 8, 96, 15});
    placedLabel(panel, "Label1", QStringLiteral("Верися:"), {62, 24, 50, 15});
    m_version = placedLabel(panel, "Version", QStringLiteral("Версия:"), {112, 24, 100, 15});
    placedLabel(panel, "Label4", QStringLiteral("Автор:"), {62, 40, 40, 15});
    m_copyright = placedLabel(panel, "Copyright", QString(), {102, 40, 116, 15});
    QPalette blue = m_copyright->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_copyright->setPalette(blue);
    QFont underlined = m_copyright->font();
    underlined.setUnderline(true);
    m_copyright->setFont(underlined);
    m_copyright->setCursor(Qt::PointingHandCursor);
    m_copyright->installEventFilter(this);
    m_comments = placedLabel(panel, "Comments", QStringLiteral("Описание:"), {8, 56, 210, 40});
    m_comments->setWordWrap(true);
    m_comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(77, 108, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(228, 135);
    FillVersionInfo(mainWindow);
}

void AboutBox::FillVersionInfo(QWidget* mainWindow) {
    // A Linux executable carries no version resource: the build settings stand in for it, and
    // the version is the text that the update check compares.
    m_productName->setText(QString::fromUtf8(build::kProductName));
    m_version->setText(QString::fromUtf8(build::kVersion));
    m_copyright->setText(QString::fromUtf8(build::kAuthor));
    m_comments->setText(QStringLiteral("Описание: ") + QString::fromUtf8(build::kDescription));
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
    if (watched == m_copyright && event->type() == QEvent::MouseButtonPress) {
        CopyrightMouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ferrybox
