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
    // The window's close box: ending the program stops all sending, so it is asked first.
    // Yes ends, No keeps the program.
    static QMessageBox::StandardButton askEndProgram(QWidget* parent);
    // The FTP test met a server key that is not the pinned one: text says which key and why it
    // is asked; Yes pins it, No leaves the settings alone.
    static QMessageBox::StandardButton askTrustServer(QWidget* parent, const QString& text,
                                                      const QString& title);
    // The box for an error that ended an action; the program goes on. An empty title is the
    // program's name.
    static void critical(QWidget* parent, const QString& text, const QString& title = {});
    // A plain box with the text and OK.
    static void information(QWidget* parent, const QString& text, const QString& title = {});

    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& title, const QString& text,
                                            QMessageBox::StandardButtons buttons);

    // A box is at least as wide as its title needs, so that a short text never shrinks the
    // title to "Пр…ты".
    static void fitTitle(QMessageBox& box);

    // The button texts are set here: the prompts are Russian whatever Qt's translation says.
    static void setButtonTexts(QMessageBox& box);

    // Tests: the answers of the next boxes, in order, and the boxes answered that way.
    static void setNextAnswer(QMessageBox::StandardButton answer);
    static bool answersPending();
    static void clearPendingAnswers();
    static const QList<Shown>& answeredBoxes();
    static void clearAnsweredBoxes();
};

}  // namespace ferrybox
