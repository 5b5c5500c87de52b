#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;

namespace ferrybox {

// The About box: name, version, author and description of this build. Made together with the
// settings window, the first time either is needed; making it gives that window its title,
// product name and version.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* mainWindow, QWidget* parent = nullptr);

    // "mailto:" + the author's address + "?subject=ferryboxwithftp".
    static QUrl mailLink();
    // Opens the mail link with the desktop's mail handler (any mouse button on Copyright).
    void CopyrightMouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillVersionInfo(QWidget* mainWindow);

    QLabel* m_productName = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_copyright = nullptr;
    QLabel* m_comments = nullptr;
};

}  // namespace ferrybox
