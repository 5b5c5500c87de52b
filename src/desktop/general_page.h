#pragma once

#include <optional>

#include "desktop/path_chooser.h"
#include "desktop/settings_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;
class QToolButton;

namespace ferrybox {

class FieldMark;
class UpDown;

// The general tab: the shortcuts, the export folder, the delivery type, the check interval,
// the alert and the reminder.
class GeneralPage : public SettingsPage {
    Q_OBJECT
public:
    explicit GeneralPage(LiveSettings& model);

    QList<QWidget*> keyboardOrder() const override;
    void setFolderChooser(PathChooser chooser);
    // The "..." beside the export folder: a folder chooser that starts at the folder named.
    void chooseExportFolder();
    // The mark beside the folder follows the folder as it is on disk: a setting that stops
    // every pass is seen before Save, never after.
    void checkExportFolder();
    // The type the list shows; none while it shows no item.
    std::optional<DeliveryType> deliveryType() const;

signals:
    // The user picked a delivery type (a load that sets the list is no pick).
    void deliveryTypePicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showValues() override;
    void followValues() override;

private:
    void build();
    void connectModel();
    void addToolTips();
    void makeExportFolder();
    // The check interval counts only for a program that starts with the system.
    void followStartWithSystem();

    PathChooser m_chooser;
    QCheckBox* m_checkStart = nullptr;
    QCheckBox* m_checkDesktop = nullptr;
    QLineEdit* m_localDir = nullptr;
    FieldMark* m_localDirMark = nullptr;
    QToolButton* m_chooseDir = nullptr;
    QComboBox* m_deliveryType = nullptr;
    QLineEdit* m_intervalCheck = nullptr;
    UpDown* m_upDownCheck = nullptr;
    QLabel* m_intervalNote = nullptr;
    QLineEdit* m_alertAfter = nullptr;
    UpDown* m_upDownAlert = nullptr;
    QTimeEdit* m_timeMess = nullptr;
    QLineEdit* m_intervalMess = nullptr;
    UpDown* m_upDownMess = nullptr;
    QPlainTextEdit* m_message = nullptr;
};

}  // namespace ferrybox
