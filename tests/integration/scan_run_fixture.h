// Scan runs driven through the test driver: pages it hands out, kept alive
// for the run, and the Scan button.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "host_fixture.h"

namespace testsupport {

class ScanRunTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
        data_.reserve(64);
    }
    // Queues one answer of ordinal 11 with data of its own; a paramValue of 0 or
    // more is written into the first entry (the one with identifier 2 that counts).
    // A height of 0 takes the bytes as lines of 64 pixels.
    void QueuePage(int32_t status, const std::string& bytes, uint32_t kind = kKindInMemory, int paramValue = -1,
                   uint32_t width = 64, uint32_t height = 0) {
        ASSERT_LT(data_.size(), data_.capacity()) << "data_ must not move";
        data_.push_back(bytes);
        RasterPage page{};
        page.Data = &data_.back()[0];
        page.DataSize = static_cast<uint32_t>(bytes.size());
        page.Width = width;
        page.Height = height ? height : static_cast<uint32_t>(bytes.size() / 8);
        page.Resolution = 200;
        page.BitLayout = kBitsBilevel;
        page.Kind = kind;
        TdcPage answer{};
        memcpy(answer.Record, &page, sizeof page);
        answer.Status = status;
        answer.ParamIndex = paramValue >= 0 ? 0 : -1;
        answer.ParamId = kParamIdPreviousValue;
        answer.ParamValue = paramValue;
        ASSERT_EQ(driver_.QueuePage(&answer), 1);
    }
    void PressScan(HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0); }
    HST_Record Host() {
        HST_Record r;
        HST_GetRecord(&r);
        return r;
    }

    // The driver holds pointers into these strings until the run is over.
    std::vector<std::string> data_;
};

}  // namespace testsupport
