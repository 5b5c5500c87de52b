#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

namespace ferrybox {

// Every modal box of the program goes through here, so that tests can give the answer before
// the box would appear (a box that is answered ahead of time is recorded, not shown).
class MessageBox {
public:
    struct Shown {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    // The close prompt: Yes saves, No discards, Cancel keeps the window as it is.
    static QMessageBox::StandardButton askSaveChanges(QWidget* parent);
    // The box for an error that ended an action; the program goes on.
    static void critical(QWidget* parent, const QString& text);
    // A plain box with the text and OK.
    static void information(QWidget* parent, const QString& text);

    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons);

    // Tests: the answers of the next boxes, in order, and the boxes answered that way.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static bool answersPending();
    static void clearPendingAnswers();
    static const QList<Shown>& answeredBoxes();
    static void clearAnsweredBoxes();
};

}  // namespace ferrybox
