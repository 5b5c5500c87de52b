#pragma once

#include <span>
#include <vector>

#include "settings/setting_row.h"

namespace ferrybox {

// Every setting the live model holds, one row each, in the order Save writes data.ini. Loading,
// saving, the change check and the job request walk these rows, so a new setting is one row
// here and its control in the settings window.
class SettingsTable {
public:
    static std::span<const SettingRow> rows();
    // The rows LoadSettings reads, in its order: a number text that is no integer stops it, so
    // which settings are filled before the stop depends on it.
    static const std::vector<const SettingRow*>& inReadOrder();
    static const std::vector<const SettingRow*>& inCompareOrder();
};

}  // namespace ferrybox
