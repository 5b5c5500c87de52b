#include "settings/settings_table.h"

#include <gtest/gtest.h>

#include <set>

namespace ferrybox {
namespace {

// Loading and comparing walk the rows by their steps: each step belongs to one row, none is
// skipped, and a row takes part exactly as its use says.
TEST(SettingsTable, EveryRowHasItsPlaceInLoadingAndComparing) {
    std::set<std::string_view> names;
    std::set<int> readSteps;
    std::set<int> compareSteps;
    for (const SettingRow& row : SettingsTable::rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second);
        bool inFile = row.use != SettingUse::WindowOnly;
        EXPECT_EQ(!row.key.empty(), inFile);
        EXPECT_EQ(!row.section.empty(), inFile);
        EXPECT_EQ(row.readStep > 0, inFile);
        EXPECT_EQ(row.compareStep > 0, row.use == SettingUse::Saved);
        if (row.readStep > 0) {
            EXPECT_TRUE(readSteps.insert(row.readStep).second);
        }
        if (row.compareStep > 0) {
            EXPECT_TRUE(compareSteps.insert(row.compareStep).second);
        }
    }
    EXPECT_EQ(*readSteps.rbegin(), static_cast<int>(readSteps.size()));
    EXPECT_EQ(*compareSteps.rbegin(), static_cast<int>(compareSteps.size()));
    EXPECT_EQ(SettingsTable::inReadOrder().size(), readSteps.size());
    EXPECT_EQ(SettingsTable::inCompareOrder().size(), compareSteps.size());
    EXPECT_EQ(SettingsTable::inReadOrder().front()->key, "Dir");
    // PassMode closes the keys every data.ini has; keys added later are compared after them.
    EXPECT_EQ(SettingsTable::inCompareOrder()[17]->key, "PassMode");
    EXPECT_EQ(SettingsTable::inCompareOrder()[18]->key, "AlertAfter");
    EXPECT_EQ(SettingsTable::inCompareOrder()[20]->key, "TLS");
    EXPECT_EQ(SettingsTable::inCompareOrder().back()->key, "KeyFile");
}

}  // namespace
}  // namespace ferrybox
