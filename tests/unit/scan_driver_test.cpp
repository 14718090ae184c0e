#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/scan_driver.h"
#include "test_driver.h"

using namespace testsupport;

namespace {

// The table read as the dialogs receive it: 19 pointers, slot k the export of ordinal 8 + k.
const void* Slot(const ScanDriverTable& table, int k) {
    const void* slots[19];
    static_assert(sizeof slots == sizeof table, "19 slots");
    memcpy(slots, &table, sizeof slots);
    return slots[k];
}

TEST(ScanDriverBinding, SlotKHoldsTheExportOfOrdinal8PlusK) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    ScanDriverTable table{};
    ASSERT_EQ(BindScanDriver(driver.Module(), table), 1);
    EXPECT_EQ(Slot(table, 0), nullptr);  // reserved, never filled
    for (int k = 1; k <= 18; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Slot(table, k), reinterpret_cast<const void*>(driver.Ordinal(8 + k)));
    }
}

// A driver lacking an entry leaves every slot as the last complete binding left it.
TEST(ScanDriverBinding, ADriverLackingAnOrdinalChangesNoSlot) {
    TestDriver driver;
    ASSERT_TRUE(driver.Ok());
    ScanDriverTable table{};
    ASSERT_EQ(BindScanDriver(driver.Module(), table), 1);
    for (int missing : {20, 26}) {
        SCOPED_TRACE(missing);
        std::string name = "testdrv_no" + std::to_string(missing) + ".dll";
        TestDriver variant(name.c_str());
        ASSERT_TRUE(variant.Module());
        ScanDriverTable before = table;
        EXPECT_EQ(BindScanDriver(variant.Module(), table), 0);
        EXPECT_EQ(memcmp(&table, &before, sizeof table), 0);
    }
}

}  // namespace
