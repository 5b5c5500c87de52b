#pragma once

#include <QObject>
#include <QString>
#include <mutex>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ferrybox {

// The program's icon in the notification area with its menu: Send (the default item, bold),
// Settings, About, Exit. Left and double clicks do nothing; a right click opens the menu.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr int kHintLength = 127;
    static constexpr int kBalloonLength = 255;
    static constexpr int kBalloonMs = 20000;
    static constexpr int kNoticeMs = 5000;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    void hide();
    bool isShown() const;
    QMenu* menu() const { return m_menu; }
    QString hint() const;
    // The first 127 characters show; the same text again changes nothing.
    void setHint(const QString& text);
    // setHint for other threads: the latest text wins and is shown by the GUI thread.
    void postHint(const QString& text);
    void setSendImage(int imageIndex);
    // The reminder, its text cut to 255 characters: a desktop notification where the session
    // has a notification service, the tray's balloon otherwise.
    void showReminder(const QString& text);
    QString lastBalloonText() const { return m_lastBalloon; }
    // A short notice about a command the program cannot do now, the same way.
    void showNotice(const QString& text);
    QString lastNoticeText() const { return m_lastNotice; }

signals:
    void sendChosen();
    void settingsChosen();
    void aboutChosen();
    void exitChosen();

private slots:
    void showPostedHint();

private:
    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
    QAction* m_send;
    QString m_lastBalloon;
    QString m_lastNotice;
    std::mutex m_postedHintMutex;
    std::optional<QString> m_postedHint;
};

// The first count characters of text; a pair of UTF-16 halves is never split.
QString firstCharacters(const QString& text, int count);

}  // namespace ferrybox
