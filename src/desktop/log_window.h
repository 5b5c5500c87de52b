#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

#include "platform/date_time.h"

class QDateEdit;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace ferrybox {

// The send log at hand: one day's log, read-only, today's when the window opens, any earlier day
// by the date chooser, and a button that opens the log folder in the file manager.
class LogWindow : public QWidget {
    Q_OBJECT
public:
    static const QString kNoLogText;

    explicit LogWindow(std::filesystem::path logsDir, QWidget* parent = nullptr);

    // Shows the day's log, or says that the day has none.
    void showDay(const CivilDate& day);
    // The shown day again, as it stands on disk now.
    void reload();
    CivilDate shownDay() const;
    // How the folder is opened; the file manager of the desktop unless a test says otherwise.
    void setFolderOpener(std::function<bool(const QUrl&)> opener);
    void openLogFolder();

protected:
    // Escape closes the window, as it does a dialog: it is only there to be read.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadShownDay();

    std::filesystem::path m_logsDir;
    QDateEdit* m_date;
    QPlainTextEdit* m_text;
    QLabel* m_state;
    QPushButton* m_openFolder;
    std::function<bool(const QUrl&)> m_openFolderUrl;
};

}  // namespace ferrybox
