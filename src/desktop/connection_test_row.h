#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace ferrybox {

// The bottom row of the e-mail and FTP pages: the test button, and while its test runs, Cancel
// and how long the test may wait. The page puts the row's layout in place and owns its widgets.
class ConnectionTestRow {
public:
    ConnectionTestRow(const char* testName, const char* cancelName, const char* waitName);

    QPushButton* test() const { return m_test; }
    QPushButton* cancel() const { return m_cancel; }
    QHBoxLayout* makeLayout() const;
    // Running: the button reads "Проверка…", Cancel takes the focus; otherwise the caption is
    // back and Cancel and the note are hidden.
    void showRunning(bool running);

private:
    QPushButton* m_test;
    QPushButton* m_cancel;
    QLabel* m_wait;
};

}  // namespace ferrybox
