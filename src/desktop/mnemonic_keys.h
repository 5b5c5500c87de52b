#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace ferrybox {

// Alt+letter in one window: the underlined letters work by the key's place on the keyboard in
// either layout (Alt+C, the key that types "С" in the Russian layout, is Save with an English
// layout active), and an Alt combination that picks nothing types nothing into a field (it would
// otherwise land there, in a password box unseen).
class MnemonicKeys : public QObject {
    Q_OBJECT
public:
    // Watches the key presses of window and its children.
    explicit MnemonicKeys(QWidget* window);

    // The letter the same key types in the other layout (Latin QWERTY and Russian ЙЦУКЕН), or 0.
    static int otherLayoutKey(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToWindow(QObject* watched) const;
    // Presses the button whose underlined letter is key; false when none shows it.
    bool pressMnemonic(int key);

    QWidget* m_window;
};

}  // namespace ferrybox
