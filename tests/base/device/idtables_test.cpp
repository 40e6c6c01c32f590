#include <base/device/idtables.h>

#include <gtest/gtest.h>

#include <QSet>

using namespace Lzk;

// A row added twice, or an id typed twice under two names, would make lookups answer with
// whichever row comes first.
TEST(IdTables, eachIdAndNameHasOneRow)
{
    QSet<int> presetIds;
    QSet<QString> presetNames;
    for (const PresetTypeRow &row : presetTypeTable()) {
        SCOPED_TRACE(row.name.data());
        EXPECT_FALSE(presetIds.contains(toInt(row.id)));
        EXPECT_FALSE(presetNames.contains(row.name));
        presetIds.insert(toInt(row.id));
        presetNames.insert(row.name);
        EXPECT_EQ(presetTypeRow(row.id), &row);
    }
    QSet<int> deviceIds;
    for (const DeviceTypeRow &row : deviceTypeTable()) {
        SCOPED_TRACE(row.name.data());
        EXPECT_FALSE(deviceIds.contains(toInt(row.id)));
        deviceIds.insert(toInt(row.id));
        EXPECT_EQ(deviceTypeRow(row.id), &row);
    }
    EXPECT_EQ(presetTypeRow(PresetTypes::Type2100), nullptr);
    EXPECT_EQ(presetTypeRow(PresetTypeId{0}), nullptr);
    EXPECT_EQ(deviceTypeRow(DeviceTypeId{0}), nullptr);
}
