// What the driver does with replies of the SANE protocol that are easy to get
// wrong: option values of no elements, and page descriptions that do not add up.
#include <string>

#include "dialog_answerer.h"
#include "driver/driver_records.h"
#include "raster/raster_page.h"
#include "sane_client.h"
#include "sanenet_fixture.h"
#include "settings/scan_settings.h"
#include "support/copy_text.h"

namespace sanetest {
namespace {

TEST(PageDescription, ALineMustHoldItsPixels) {
    struct Case {
        int32_t bytesPerLine, pixelsPerLine, lines, depth;
        bool sound;
    } cases[] = {
        {100, 100, 10, 8, true},   {13, 100, 10, 1, true},   {200, 100, -1, 16, true}, {99, 100, 10, 8, false},
        {12, 100, 10, 1, false},   {0, 100, 10, 8, false},   {100, 0, 10, 8, false},   {100, 100, -2, 8, false},
        {100, 100, 10, 0, false},  {-8, 100, 10, 8, false},  {1 << 30, 1 << 30, 1, 8, true},
        {1 << 30, 1 << 30, 1, 16, false},
    };
    for (const Case& c : cases) {
        sane::Parameters p;
        p.format = sane::kFrameGray;
        p.bytesPerLine = c.bytesPerLine;
        p.pixelsPerLine = c.pixelsPerLine;
        p.lines = c.lines;
        p.depth = c.depth;
        EXPECT_EQ(sane::ParametersConsistent(p), c.sound)
            << c.bytesPerLine << " bytes, " << c.pixelsPerLine << " pixels, " << c.lines << " lines, depth " << c.depth;
    }
}

class WireFaults : public SanenetTest {
protected:
    void SetUp() override {
        SanenetTest::SetUp();
        module_ = LoadLibraryA("sanenet.dll");
        ASSERT_TRUE(module_) << GetLastError();
        ASSERT_TRUE(CopyText(record_.IniFileName, ini_.c_str()));
    }
    void TearDown() override {
        if (module_) {
            Entry<DrvCloseScanner>(12)();
            FreeLibrary(module_);
        }
    }
    template <typename T>
    T Entry(int ordinal) {
        return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    }
    // A whole page (blocks included); the last status.
    int32_t ScanOne() {
        DriverParameter params[kDriverParameterCount]{};
        int32_t status = 4;
        for (int i = 0; i < 10000 && status == 4; ++i) status = Entry<DrvScanPage>(11)(&page_, params, 1);
        if (status == 0) Entry<DrvEndPage>(18)();
        return status;
    }

    HMODULE module_ = nullptr;
    ScanSettings record_{};
    RasterPage page_{};
};

TEST_F(WireFaults, AButtonOptionIsPressedAndTheConnectionStaysInStep) {
    // Pressed from the settings before the first page, then by parameter between pages.
    WriteIni("Resolution=50\r\nOptions=print-options=\r\n");
    ASSERT_EQ(Entry<DrvLoadSettings>(13)(&record_, "SANE"), 1);
    ASSERT_EQ(Entry<DrvOpenScanner>(10)(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\"), 1);
    EXPECT_EQ(ScanOne(), 0);
    EXPECT_EQ(Entry<DrvSetParameter>(26)(960, "print-options="), 0);
    EXPECT_EQ(ScanOne(), 0);
    EXPECT_GT(page_.Height, 0u);
}

}  // namespace
}  // namespace sanetest
