// The least a Qt tray program can be: an icon in the notification area with a four-item menu,
// and nothing else. bench/idle.sh measures the resident program against it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    QMenu menu;
    for (const char* caption : {"Send", "Settings", "About", "Exit"}) menu.addAction(caption);
    QObject::connect(menu.actions().last(), &QAction::triggered, &application, &QApplication::quit);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip(QStringLiteral("baseline"));
    icon.setContextMenu(&menu);
    icon.show();
    return QApplication::exec();
}
