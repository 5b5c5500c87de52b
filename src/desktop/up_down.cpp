#include "desktop/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ferrybox {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent),
      m_buddy(buddy),
      m_up(new QToolButton(this)),
      m_down(new QToolButton(this)),
      m_minimum(minimum),
      m_maximum(maximum),
      m_step(step) {
    m_buddy->setReadOnly(true);
    m_buddy->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (auto* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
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
    return std::clamp(value, m_minimum, m_maximum);
}

void UpDown::stepBy(int steps) {
    int next = std::clamp(position() + steps * m_step, m_minimum, m_maximum);
    QString text = QString::number(next);
    if (text != m_buddy->text()) m_buddy->setText(text);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ferrybox
