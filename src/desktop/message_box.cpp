/*
 * Builds the program's modal boxes and returns the button that ended each. The public helpers only
 * choose icon, title, text and buttons; show either takes an answer queued beforehand or runs a
 * real box. The queue and the record of boxes answered from it are static lists shared by the
 * whole process and kept without a lock, so they belong to the GUI thread. What is left in them
 * stays until it is used up or cleared.
 */
#include "desktop/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <utility>

namespace ferrybox {
namespace {

// Created on first use and handed out by reference, so callers change the one list.
QList<QMessageBox::StandardButton>& pendingAnswers() {
    static QList<QMessageBox::StandardButton> answers;
    return answers;
}

QList<MessageBox::Shown>& answered() {
    static QList<MessageBox::Shown> boxes;
    return boxes;
}

QString titleOrProgramName(const QString& title) {
    return title.isEmpty() ? QApplication::applicationName() : title;
}

}  // namespace

QMessageBox::StandardButton MessageBox::askSaveChanges(QWidget* parent) {
    return show(parent, QMessageBox::NoIcon, QStringLiteral("Сохранить"),
                QStringLiteral("Настройки были изменены! Сохранить?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

QMessageBox::StandardButton MessageBox::askEndProgram(QWidget* parent) {
    return show(parent, QMessageBox::Question, QApplication::applicationName(),
                QStringLiteral("Завершить программу? Файлы перестанут отправляться."),
                QMessageBox::Yes | QMessageBox::No);
}

QMessageBox::StandardButton MessageBox::askTrustServer(QWidget* parent, const QString& text,
                                                       const QString& title) {
    return show(parent, QMessageBox::Warning, title,
                text + QStringLiteral("\n\nДоверять этому серверу?"),
                QMessageBox::Yes | QMessageBox::No);
}

void MessageBox::critical(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::Critical, titleOrProgramName(title), text, QMessageBox::Ok);
}

void MessageBox::information(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::NoIcon, titleOrProgramName(title), text, QMessageBox::Ok);
}

void MessageBox::setButtonTexts(QMessageBox& box) {
    const std::pair<QMessageBox::StandardButton, QString> texts[] = {
        {QMessageBox::Yes, QStringLiteral("Да")},
        {QMessageBox::No, QStringLiteral("Нет")},
        {QMessageBox::Cancel, QStringLiteral("Отмена")},
        {QMessageBox::Ok, QStringLiteral("ОК")},
    };
    // One table serves every button set, since box.button gives null for a button the box lacks: a
    // Yes and No box skips Cancel and OK here.
    for (const auto& [which, text] : texts) {
        if (QAbstractButton* button = box.button(which)) button->setText(text);
    }
}

void MessageBox::fitTitle(QMessageBox& box) {
    // The title bar also holds the window's icon and its buttons: room for about four more
    // characters' worth on either side of the title.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    QFontMetrics metrics(titleFont);
    // A title 100 pixels wide in a font averaging 7 pixels a character asks for 100 + 12 * 7 =
    // 184.
    int wanted = metrics.horizontalAdvance(box.windowTitle()) + 12 * metrics.averageCharWidth();
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // Without a grid there is no row to add, and the box keeps its own width. Otherwise the spacer
    // takes a new last row across all columns, and the grid owns it.
    if (grid == nullptr) return;
    // QMessageBox sizes itself from its layout, so the width goes in as a spacer.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    // No QMessageBox is built on this path, so parent and buttons go unused and the queued answer
    // is not checked against buttons.
    if (!pendingAnswers().isEmpty()) {
        answered().append(Shown{icon, title, text});
        return pendingAnswers().takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    setButtonTexts(box);
    fitTitle(box);
    // Blocks until the box is closed, so texts and width must be set before it.
    int answer = box.exec();
    // A box closed by its title bar or Escape counts as its escape button (Cancel or OK).
    return static_cast<QMessageBox::StandardButton>(answer);
}

// Answers are taken from the front: after Yes and then No are queued, the first box gets Yes and
// the second No.
void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    pendingAnswers().append(answer);
}

bool MessageBox::answersPending() { return !pendingAnswers().isEmpty(); }

void MessageBox::clearPendingAnswers() { pendingAnswers().clear(); }

// This is the live list, not a copy: later answered boxes and clearAnsweredBoxes change what the
// caller holds.
const QList<MessageBox::Shown>& MessageBox::answeredBoxes() { return answered(); }

void MessageBox::clearAnsweredBoxes() { answered().clear(); }

}  // namespace ferrybox
