#include "desktop/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <utility>

namespace ferrybox {
namespace {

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
    for (const auto& [which, text] : texts) {
        if (QAbstractButton* button = box.button(which)) button->setText(text);
    }
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    if (!pendingAnswers().isEmpty()) {
        answered().append(Shown{icon, title, text});
        return pendingAnswers().takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    setButtonTexts(box);
    int answer = box.exec();
    // A box closed by its title bar or Escape counts as its escape button (Cancel or OK).
    return static_cast<QMessageBox::StandardButton>(answer);
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    pendingAnswers().append(answer);
}

bool MessageBox::answersPending() { return !pendingAnswers().isEmpty(); }

void MessageBox::clearPendingAnswers() { pendingAnswers().clear(); }

const QList<MessageBox::Shown>& MessageBox::answeredBoxes() { return answered(); }

void MessageBox::clearAnsweredBoxes() { answered().clear(); }

}  // namespace ferrybox
