#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ferrybox {

// Up and down arrows bound to a number box. The box takes typed digits as long as they stay in
// the range; the arrow buttons and the Up and Down keys step, PageUp and PageDown step ten times,
// Home and End go to the minimum and the maximum. The box keeps whatever text it was given (a
// hand-edited data.ini may hold a number outside the range, or no number); the first step brings
// it back into the range, and so does leaving a box that was typed empty (its minimum).
class UpDown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSteps = 10;

    UpDown(QLineEdit* buddy, int minimum, int maximum, int step, QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int step() const { return m_step; }
    // The number the box shows, brought into the range (no number counts as the minimum).
    int position() const;
    // steps: +1 up, -1 down.
    void stepBy(int steps);
    void setPosition(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(int key);

    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum;
    int m_maximum;
    int m_step;
};

}  // namespace ferrybox
