// What the driver does to a page before the module gets it: Despeckle (the
// module's switch) on bilevel pages, and blank sheets left out (SkipBlank).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/scan_parameter_ids.h"
#include "dialog_answerer.h"
#include "g4_encode.h"
#include "sanenet_fixture.h"
#include "scripted_server.h"

namespace sanetest {
namespace {

using PageTreatment = DriverInProcessTest;

constexpr uint32_t kWidth = 32, kHeight = 16, kStride = kWidth / 8;

struct Sheet {
    std::vector<uint8_t> bits = std::vector<uint8_t>(kStride * kHeight, 0);
    void Set(uint32_t x, uint32_t y) { bits[y * kStride + x / 8] |= 0x80 >> (x % 8); }
    void Box(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        for (uint32_t j = y; j < y + h; ++j)
            for (uint32_t i = x; i < x + w; ++i) Set(i, j);
    }
};

// One page from a scripted device at depth 1: its status and, for a page, its Group 4 data.
struct Scanned {
    int32_t status = -99;
    std::vector<uint8_t> g4;
    size_t boxes = 0;
};

// Dust alone (5 pixels of 512) is above the blank line, so SkipBlank keeps it
// unless Despeckle took it first.
TEST_F(PageTreatment, DespeckleClearsSpecksOfBilevelPagesAndLeavesEveryInkPixel) {
    Sheet ink;
    ink.Box(4, 2, 1, 12);  // a stroke one pixel wide
    ink.Box(10, 2, 4, 4);  // a dot just larger than a speck
    Sheet page = ink;
    page.Set(20, 12);        // 1 x 1
    page.Box(26, 2, 2, 2);   // 2 x 2
    page.Box(20, 5, 3, 3);   // 3 x 3
    page.Set(31, 15);        // in the last corner
    Sheet dust;
    dust.Set(20, 12);
    dust.Box(26, 2, 2, 2);

    auto Scan = [&](const Sheet& sheet, bool despeckle, const char* extra) {
        ScriptedServer data({PageStream(std::string(sheet.bits.begin(), sheet.bits.end()))}, true);
        ScriptedServer control(DeviceScript(data.Port(), ParametersReply(kStride, kWidth, kHeight, 1)));
        WriteIni(std::string("Resolution=50\r\nReadTimeout=5000\r\n") + extra, control.Port());
        record_.AutoDespeckle = despeckle;
        record_.BatchScan = 0;
        Scanned out;
        testsupport::DialogAnswerer answers;
        if (!LoadAndOpen()) return out;
        DriverParameter params[kDriverParameterCount]{};
        RasterPage p{};
        out.status = Entry<DrvScanPage>(11)(&p, params, 1);
        if (out.status == kStatusPage) {
            const uint8_t* at = static_cast<const uint8_t*>(p.Data);
            out.g4.assign(at, at + p.DataSize);
        }
        Entry<DrvEndPage>(18)();
        Entry<DrvCloseScanner>(12)();
        out.boxes = answers.Count();
        return out;
    };
    auto G4 = [](const Sheet& sheet) {
        std::vector<uint8_t> g4;
        EXPECT_TRUE(EncodeG4(sheet.bits.data(), kWidth, kHeight, kStride, &g4));
        return g4;
    };

    struct Case {
        const char* what;
        const Sheet* sheet;
        bool despeckle;
        const char* settings;
        int32_t status;
        const Sheet* want;  // the pixels of the page delivered
    } cases[] = {
        {"despeckle off", &page, false, "", kStatusPage, &page},
        {"despeckle on", &page, true, "", kStatusPage, &ink},
        {"dust alone, skip blank", &dust, false, "SkipBlank=ON\r\n", kStatusPage, &dust},
        {"dust alone, despeckled, skip blank: a blank glass", &dust, true, "SkipBlank=ON\r\n", kStatusNoPage, nullptr},
        {"ink, despeckled, skip blank", &page, true, "SkipBlank=ON\r\n", kStatusPage, &ink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scanned s = Scan(*c.sheet, c.despeckle, c.settings);
        EXPECT_EQ(s.boxes, 0u);
        ASSERT_EQ(s.status, c.status);
        if (c.want) {
            EXPECT_TRUE(s.g4 == G4(*c.want));
        }
    }
}

// A feeder batch of blank sheets: each is left out, the run goes on to the
// next sheet and ends at the empty feeder; ink on the sheets is delivered.
TEST_F(PageTreatment, ABatchLeavesOutBlankSheetsAndEndsAtTheEmptyFeeder) {
    struct Case {
        const char* picture;
        const char* skip;
        int32_t status;
    } cases[] = {{"Solid white", "ON", kStatusNoPage}, {"Solid white", "OFF", kStatusPage},
                 {"Solid black", "ON", kStatusPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " SkipBlank=" + c.skip);
        WriteIni(std::string("Mode=Bilevel\r\nResolution=25\r\nSource=Automatic Document Feeder\r\nSkipBlank=") + c.skip +
                 "\r\nOptions=test-picture=" + c.picture + "\r\n");
        record_.BatchScan = 1;
        testsupport::DialogAnswerer answers;
        ASSERT_TRUE(LoadAndOpen());
        // The count of sheets left out, which the module names in the run's summary.
        auto skipped = [&] {
            char text[64] = "";
            EXPECT_EQ(Entry<DrvGetParameter>(25)(kParamBlankSheetsSkipped, text), kParamHandled);
            return std::string(text);
        };
        std::string before = skipped();
        EXPECT_EQ(ScanOne(), c.status);
        std::string after = skipped();
        if (c.status == kStatusNoPage) {
            EXPECT_GT(std::stoi(after), std::stoi(before)) << before << " " << after;
        } else {
            EXPECT_EQ(after, before);
        }
        Entry<DrvCloseScanner>(12)();
        EXPECT_EQ(answers.Count(), 0u);
    }
}

}  // namespace
}  // namespace sanetest
