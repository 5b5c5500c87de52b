#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace ferrybox {

// A line under a field that says what is wrong with its value, behind the warning icon, with an
// optional button that offers the fix. Hidden while the value is fine. Save still takes the
// value as it stands: the mark only makes sure that nobody saves it unawares.
class FieldMark : public QWidget {
    Q_OBJECT
public:
    // The button, when actionCaption is given, is named name + "Action".
    FieldMark(const char* name, const QString& actionCaption = {}, QWidget* parent = nullptr);

    // Empty: the value is fine. The button shows only with a problem that it can fix.
    void setProblem(const QString& text, bool fixable = false);
    QString problem() const { return m_problem; }

signals:
    void fixChosen();
    // The mark appeared or went: the window's size may have to follow.
    void shownChanged();

private:
    QLabel* m_text;
    QPushButton* m_action = nullptr;
    QString m_problem;
};

}  // namespace ferrybox
