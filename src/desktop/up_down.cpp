/*
 * Turns a plain text box into a bounded number box with arrows. The text of the box is the only
 * store of the number: a step reads it, brings it into the range, adds to it and writes the
 * clamped result back. Button clicks and the keys caught by the event filter both end in
 * setPosition, while the validator guards what is typed.
 */
#include "desktop/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ferrybox {
namespace {

// Digits only, never more than the maximum: a keystroke that would leave the range is refused,
// while a number below the minimum may still be on its way to a valid one.
class RangeValidator : public QValidator {
public:
    RangeValidator(int minimum, int maximum, QObject* parent)
        : QValidator(parent), m_minimum(minimum), m_maximum(maximum) {}

    // With a range of 5 to 60, "3" is Intermediate because "30" may follow, "30" is Acceptable and
    // "61" is Invalid.
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        for (QChar c : input) {
            // isDigit also accepts the digits of other scripts, so the second test keeps only the
            // ASCII ones.
            if (!c.isDigit() || c.unicode() > u'9') return Invalid;
        }
        bool isNumber = false;
        int value = input.toInt(&isNumber);
        // A run of digits too long for an int fails to convert and is refused like a number above
        // the maximum.
        if (!isNumber || value > m_maximum) return Invalid;
        return value < m_minimum ? Intermediate : Acceptable;
    }

    // A box left empty, or below the range, shows the number that counts: the minimum. Qt asks
    // for this when the box loses the focus or Enter is pressed.
    void fixup(QString& input) const override {
        bool isNumber = false;
        int value = input.toInt(&isNumber);
        if (!isNumber || value < m_minimum) input = QString::number(m_minimum);
    }

private:
    int m_minimum;
    int m_maximum;
};

}  // namespace

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent),
      m_buddy(buddy),
      m_up(new QToolButton(this)),
      m_down(new QToolButton(this)),
      m_minimum(minimum),
      m_maximum(maximum),
      m_step(step) {
    // setValidator does not take ownership; the box as parent deletes the validator.
    m_buddy->setValidator(new RangeValidator(minimum, maximum, m_buddy));
    m_buddy->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        // A click on an arrow leaves the keyboard focus in the box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

int UpDown::position() const {
    bool isNumber = false;
    int value = m_buddy->text().toInt(&isNumber);
    if (!isNumber) return m_minimum;
    // Clamping comes before the step: with a range of 1 to 60 and a step of 5, a stored 99 counts
    // as 60, and one step down shows 55.
    return std::clamp(value, m_minimum, m_maximum);
}

void UpDown::stepBy(int steps) { setPosition(position() + steps * m_step); }

void UpDown::setPosition(int value) {
    QString text = QString::number(std::clamp(value, m_minimum, m_maximum));
    // Equal text is left alone, since setText would move the cursor and drop the undo history.
    // "007" still becomes "7".
    if (text != m_buddy->text()) m_buddy->setText(text);
}

bool UpDown::handleKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            stepBy(1);
            return true;
        case Qt::Key_Down:
            stepBy(-1);
            return true;
        case Qt::Key_PageUp:
            stepBy(kPageSteps);
            return true;
        case Qt::Key_PageDown:
            stepBy(-kPageSteps);
            return true;
        case Qt::Key_Home:
            setPosition(m_minimum);
            return true;
        case Qt::Key_End:
            setPosition(m_maximum);
            return true;
        default:
            return false;
    }
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && m_buddy->isEnabled()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad keys carry a modifier of their own, which is masked out. With Shift or Ctrl the
        // key stays with the box, so Shift+Home still selects text.
        bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && handleKey(key->key())) return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ferrybox
