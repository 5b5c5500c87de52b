#include "desktop/mnemonic_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <iterator>

namespace ferrybox {
namespace {

// The letter keys of a PC keyboard, in the same order in both layouts.
const char16_t kLatin[] = u"QWERTYUIOP[]ASDFGHJKL;'ZXCVBNM,.`";
const char16_t kCyrillic[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";

bool isAltCombination(const QKeyEvent& key) {
    // Ctrl+Alt is AltGr on Windows: it types characters of its own and stays untouched.
    Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return mods == Qt::AltModifier;
}

// A key that would type a character; Alt+arrows and the like keep their meaning.
bool typesCharacter(const QKeyEvent& key) {
    if (!key.text().isEmpty() && key.text().at(0).isPrint()) return true;
    return key.key() > Qt::Key_Space && key.key() < Qt::Key_Escape;
}

int mnemonicKey(const QAbstractButton& button) {
    QKeySequence sequence = QKeySequence::mnemonic(button.text());
    if (sequence.isEmpty()) return 0;
    return sequence[0].key();
}

}  // namespace

MnemonicKeys::MnemonicKeys(QWidget* window) : QObject(window), m_window(window) {
    qApp->installEventFilter(this);
}

int MnemonicKeys::otherLayoutKey(int key) {
    QChar upper = QChar(static_cast<char16_t>(key)).toUpper();
    for (std::size_t i = 0; i + 1 < std::size(kLatin); ++i) {
        if (upper == QChar(kLatin[i])) return QChar(kCyrillic[i]).unicode();
        if (upper == QChar(kCyrillic[i])) return QChar(kLatin[i]).unicode();
    }
    return 0;
}

bool MnemonicKeys::belongsToWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget->window() == m_window;
}

bool MnemonicKeys::pressMnemonic(int key) {
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled()) continue;
        int own = mnemonicKey(*button);
        if (own == 0 || (own != key && own != otherLayoutKey(key))) continue;
        button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
        return true;
    }
    return false;
}

bool MnemonicKeys::eventFilter(QObject* watched, QEvent* event) {
    // A key press arrives here only after Qt's own shortcuts let it pass: the letter as typed
    // matched no underlined letter, so the other layout's letter is tried.
    if (event->type() != QEvent::KeyPress || !belongsToWindow(watched)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!isAltCombination(key) || !typesCharacter(key)) return false;
    pressMnemonic(key.key());
    return true;
}

}  // namespace ferrybox
