#pragma once

#include <QList>
#include <QWidget>
#include <string>

#include "settings/live_settings.h"

class QCheckBox;
class QLineEdit;

namespace ferrybox {

// One tab of the settings window. Its controls are the live settings: every edit goes into the
// model at once (the next send cycle takes it, saved or not), and the model's values are shown
// here.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    SettingsPage(LiveSettings& model, const char* name);

    // Shows the model's values in the controls (after a load or a save); showing them is no
    // edit of the model.
    void refreshFromModel();
    // The page's controls in the order Tab walks them.
    virtual QList<QWidget*> keyboardOrder() const = 0;

protected:
    virtual void showValues() = 0;
    // The controls that depend on others follow the values shown.
    virtual void followValues() = 0;
    void bindText(QLineEdit* edit, std::string LiveSettings::*field);
    void bindCheck(QCheckBox* box, bool LiveSettings::*field);
    // Sets the text only where it differs, so that the cursor of an unchanged box stays.
    static void showText(QLineEdit* edit, const std::string& text);
    bool refreshing() const { return m_refreshing; }

    LiveSettings& m_model;

private:
    bool m_refreshing = false;
};

}  // namespace ferrybox
