#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <mutex>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ferrybox {

// The program's icon in the notification area with its menu: Send (the default item, bold), Log,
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
    // The status part of the hint, as setHint() left it.
    QString hint() const;
    // Shown after the alert if there is one, cut at a word to 127 characters; the same text
    // again changes nothing.
    void setHint(const QString& text);
    // What the tooltip shows: the alert, then the status.
    QString toolTip() const;
    // A channel keeps failing: the icon wears the failure mark and the hint starts with text.
    // An empty text takes both away.
    void setAlert(const QString& text);
    bool alertShown() const { return !m_alert.isEmpty(); }
    QIcon icon() const;
    // The notice that a channel has begun to fail, shown once per streak.
    void showAlertNotice(const QString& text);
    QString lastAlertNoticeText() const { return m_lastAlertNotice; }
    int alertNoticeCount() const { return m_alertNotices; }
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
    void logChosen();
    void settingsChosen();
    void aboutChosen();
    void exitChosen();

private slots:
    void showPostedHint();

private:
    void showToolTip();

    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
    QAction* m_send;
    QString m_status;
    QString m_alert;
    QString m_lastAlertNotice;
    int m_alertNotices = 0;
    QString m_lastBalloon;
    QString m_lastNotice;
    std::mutex m_postedHintMutex;
    std::optional<QString> m_postedHint;
};

// The first count characters of text; a pair of UTF-16 halves is never split.
QString firstCharacters(const QString& text, int count);
// text when it has at most count characters; otherwise its words that fit, ended by "…".
QString cutAtWord(const QString& text, int count);

}  // namespace ferrybox
