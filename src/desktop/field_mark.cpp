/*
 * Shows or hides a warning line according to the problem text it is given. The constructor leaves
 * it hidden with an empty problem, and from then on setProblem() keeps text, button and visibility
 * in step.
 */
#include "desktop/field_mark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace ferrybox {

FieldMark::FieldMark(const char* name, const QString& actionCaption, QWidget* parent)
    : QWidget(parent), m_text(new QLabel) {
    setObjectName(QString::fromLatin1(name));
    m_text->setObjectName(objectName() + QStringLiteral("Text"));
    m_text->setWordWrap(true);
    auto* icon = new QLabel;
    int side = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    // Without a caption m_action stays null, which setProblem() allows for.
    if (!actionCaption.isEmpty()) {
        m_action = new QPushButton(actionCaption);
        m_action->setObjectName(objectName() + QStringLiteral("Action"));
        m_action->hide();
        row->addWidget(m_action, 0, Qt::AlignTop);
        connect(m_action, &QPushButton::clicked, this, &FieldMark::fixChosen);
    }
    hide();
}

void FieldMark::setProblem(const QString& text, bool fixable) {
    // Taken from the old text before it is overwritten; isVisible() would also be false while a
    // parent is hidden.
    bool wasShown = !m_problem.isEmpty();
    m_problem = text;
    m_text->setText(text);
    m_text->setToolTip(text);
    if (m_action) m_action->setVisible(fixable && !text.isEmpty());
    setVisible(!text.isEmpty());
    // From no problem to "a" emits, from "a" to "b" does not.
    if (wasShown != !text.isEmpty()) emit shownChanged();
}

}  // namespace ferrybox
