/*
 * Ties edit boxes and check boxes to the live settings in both directions. A user's change goes
 * from the control's signal straight into the bound field; refreshFromModel goes the other way and
 * raises m_refreshing, so that the same signals store nothing meanwhile.
 */
#include "desktop/settings_page.h"

#include <QCheckBox>
#include <QLineEdit>

namespace ferrybox {

SettingsPage::SettingsPage(LiveSettings& model, const char* name) : m_model(model) {
    setObjectName(QString::fromLatin1(name));
}

void SettingsPage::refreshFromModel() {
    m_refreshing = true;
    showValues();
    m_refreshing = false;
    // Runs with the flag down again, so a bound control changed here does write to the model.
    followValues();
}

void SettingsPage::bindText(QLineEdit* edit, std::string LiveSettings::*field) {
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (!m_refreshing) m_model.*field = text.toStdString();
    });
}

void SettingsPage::bindCheck(QCheckBox* box, bool LiveSettings::*field) {
    connect(box, &QCheckBox::toggled, this, [this, field](bool checked) {
        if (!m_refreshing) m_model.*field = checked;
    });
}

void SettingsPage::showText(QLineEdit* edit, const std::string& text) {
    QString shown = QString::fromStdString(text);
    if (edit->text() != shown) edit->setText(shown);
}

}  // namespace ferrybox
