// What the module reads from the driver before any page: the entry table,
// DriverInfo, the raster type, the version texts, opening the scanner.
#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "vscan_library.h"

namespace vscantest {
namespace {

using DriverInfo_ = VscanTest;

// The table is bound by number, so both ends are checked: a shift by one would leave a gap or
// expose a neighbour.
TEST_F(DriverInfo_, ExportsOrdinals9To26AndNoNeighbours) {
    for (int ordinal = 9; ordinal <= 26; ++ordinal) EXPECT_NE(drv_.Ordinal(ordinal), nullptr) << "ordinal " << ordinal;
    EXPECT_EQ(drv_.Ordinal(8), nullptr);
    EXPECT_EQ(drv_.Ordinal(27), nullptr);
    // The two the module binds but never calls still answer.
    EXPECT_EQ(drv_.Reserved15(), 0);
    EXPECT_EQ(drv_.Reserved16(), 0);
}

TEST_F(DriverInfo_, NamesItsScannersTheCurrentOneAndItsResourceModule) {
    struct Case {
        const char* body;
        // A missing number and one past the two scanners both select scanner 1, the feeder.
        uint16_t current;
    } cases[] = {{"Scanner=0\r\n", 0}, {"Scanner=1\r\n", 1}, {"", 1}, {"Scanner=7\r\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Configure(c.body), 1);
        DriverInfo info;
        // Filled with a pattern so that a field the driver leaves unset fails its check instead of
        // passing as zero.
        memset(&info, 0xCC, sizeof info);
        drv_.GetInfo(&info);
        EXPECT_EQ(info.ResourceModule, drv_.Module());
        EXPECT_EQ(info.CurrentScanner, c.current);
        ASSERT_NE(info.ScannerList, nullptr);
        const char* list = static_cast<const char*>(info.ScannerList);
        EXPECT_STREQ(list + kScannerEntryText, "Virtual Flatbed 300 dpi");
        // Entries have a fixed size, so the second name lies one whole entry further at the same
        // offset.
        EXPECT_STREQ(list + kScannerEntryBytes + kScannerEntryText, "Virtual Feeder (ADF)");
    }
}

TEST_F(DriverInfo_, RasterTypeFollowsTheColorSetting) {
    struct Case {
        const char* body;
        // The name of the colour mode is matched without regard to case, and without a setting the
        // scanner is bilevel.
        int32_t type;
    } cases[] = {{"Color=Bilevel\r\n", 1}, {"Color=grayscale\r\n", 2}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_EQ(Configure(c.body), 1);
        // A value the driver does not give here, so a call that reports success without writing
        // the type is caught.
        int32_t type = -1;
        EXPECT_NE(drv_.RasterType(&type), 0);
        EXPECT_EQ(type, c.type);
    }
    // A null pointer is refused by the result 0.
    EXPECT_EQ(drv_.RasterType(nullptr), 0);
}

TEST_F(DriverInfo_, VersionTextsStayWithinTheirHalves) {
    struct Case {
        std::string body, second;
    } cases[] = {
        {"Scanner=1\r\nSource=TestPage\r\n", "Virtual Feeder (ADF), built-in test page"},
        {"Scanner=0\r\nSource=Folder\r\nPageFolder=C:\\stack\r\n", "Virtual Flatbed 300 dpi, pages from C:\\stack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ASSERT_EQ(Configure(c.body), 1);
        char buffer[2048];
        // No byte of the buffer is zero before the call, so a zero found in either half was put
        // there by the driver.
        memset(buffer, 0xCC, sizeof buffer);
        drv_.Version(buffer, buffer + 1024);
        // Both halves must be terminated within their 1024 bytes before they can be compared as
        // strings; the assertion keeps the checks below from reading on past the end.
        ASSERT_NE(memchr(buffer, 0, 1024), nullptr);
        ASSERT_NE(memchr(buffer + 1024, 0, 1024), nullptr);
        EXPECT_STREQ(buffer, "Virtual Scanner driver 1.0");
        EXPECT_EQ(std::string(buffer + 1024), c.second);
    }
}

TEST_F(DriverInfo_, OpensUnlessOffline) {
    ASSERT_EQ(Configure(""), 1);
    EXPECT_TRUE(OpenScanner());
    drv_.Close();
    ASSERT_EQ(Configure("Online=OFF\r\n"), 1);
    {
        testsupport::DialogAnswerer boxes;
        boxes.ExpectBox("Virtual Scanner", "The scanner is offline.\nSwitch it on in Setup Options.", IDOK);
        EXPECT_FALSE(OpenScanner());
    }
    // Closed, the scanner refuses page requests.
    RasterPage page{};
    // The failed opening leaves the scanner closed, and both steps of a page request then answer
    // 3, the status of a fault.
    EXPECT_EQ(drv_.Prepare(params_, kDriverParameterCount), 3);
    EXPECT_EQ(drv_.ScanPage(&page, params_, 1), 3);
}

}  // namespace
}  // namespace vscantest
