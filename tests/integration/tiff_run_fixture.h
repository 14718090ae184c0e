// Scan runs that write built-in Group 4 TIFF documents; the review blocks the
// host frame received are freed with the test.
#pragma once
#include <string>

#include "host/host_suite.h"
#include "scan_run_fixture.h"
#include "scan_run_steps.h"

namespace testsupport {

class TiffRunTest : public ScanRunTest {
protected:
    void TearDown() override {
        for (const FrameMessage& m : frame_.Seen(kReviewMessage)) RMM_Free(reinterpret_cast<void*>(m.lParam));
        HostTest::TearDown();
    }
    // Built-in Group 4 TIFF documents in savePath (the test's folder when empty).
    HWND Start(const std::string& ini, const std::string& savePath = "") {
        WriteIni(ini + "SavePath=" + (savePath.empty() ? dir_.Path() : savePath) +
                 "\r\nImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nReview=ON\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(300, "VISIBLE");
        return dialog;
    }
};

}  // namespace testsupport
