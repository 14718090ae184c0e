// Scan runs driven through the test driver: pages it hands out, kept alive
// for the run, the Scan button, what the driver was asked, the custom procedures
// a run calls; CALS Type I pages, or Group 4 TIFF documents of real sheets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "../unit/raster_fixture.h"
#include "host/host_suite.h"
#include "host_fixture.h"
#include "native_command.h"
#include "run_steps.h"

namespace testsupport {

class ScanRunTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
        data_.reserve(64);
    }
    // The driver as a new case finds it, handing out bilevel pages.
    void ResetPageDriver() {
        ResetDriver();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
    }
    void TearDown() override {
        // Review blocks the frame received belong to the host, that is to the test.
        for (const FrameMessage& m : frame_.Seen(kReviewMessage)) RMM_Free(reinterpret_cast<void*>(m.lParam));
        HostTest::TearDown();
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
    // One page of status 0, whole or as two blocks of half its bytes each.
    void QueueWholeOrInBlocks(const std::string& bytes, bool inBlocks) {
        if (!inBlocks) return QueuePage(kStatusPage, bytes);
        QueuePage(kStatusBlock, bytes.substr(0, bytes.size() / 2));
        QueuePage(kStatusPage, bytes.substr(bytes.size() / 2));
    }
    void PressScan(HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0); }
    HST_Record Host() {
        HST_Record r;
        HST_GetRecord(&r);
        return r;
    }

    // A driver page file (Kind 3): Data names the file the driver wrote.
    void QueueDriverFile(int32_t status, const std::string& path) { QueuePage(status, path + '\0', kKindDriverFile); }
    // The test's own lines go first: the profile reader takes a key's first line.
    HWND Start(const std::string& ini, const std::string& savePath = "", bool imageIgnore = true,
               const char* bilevelFormat = "1000") {
        WriteIni(ini + "SavePath=" + (savePath.empty() ? dir_.Path() : savePath) + "\r\nImageIgnore=" +
                 (imageIgnore ? "ON" : "OFF") + "\r\nBilevelFormat=" + bilevelFormat + "\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(kParamVisibility, "VISIBLE");
        return dialog;
    }
    std::string Bytes(const std::string& path) {
        std::string b;
        ReadWholeFile(path, &b);
        return b;
    }
    std::string ControlText(HWND dialog, int id = kCtlScan) {
        char text[260] = "";
        GetDlgItemTextA(dialog, id, text, sizeof text);
        return text;
    }
    std::vector<FrameMessage> CloseRequests() {
        std::vector<FrameMessage> out;
        for (const FrameMessage& m : frame_.Seen(WM_COMMAND))
            if (m.wParam == kHostCloseCommand) out.push_back(m);
        return out;
    }
    // The position in the driver's call log of the n-th call (from 0) of an ordinal; -1 when absent.
    int CallIndex(int ordinal, int n) {
        for (int i = 0, seen = 0; i < driver_.CallCount(); ++i) {
            TdcCall c{};
            if (driver_.GetCall(i, &c) && c.Ordinal == ordinal && seen++ == n) return i;
        }
        return -1;
    }
    // The custom-procedure library under the name the module loads as a library, in SystemDir.
    bool InstallCustomProc() {
        char exe[MAX_PATH + 1] = "";
        DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return false;
        exe[n] = '\0';
        std::string dll = exe;
        dll = dll.substr(0, dll.find_last_of('\\') + 1) + "customproc.dll";
        return CopyFileA(dll.c_str(), dir_.File("CUSTOMPROC.DLL").c_str(), FALSE) != 0;
    }
    // The procedure calls recorded so far, one field list per call.
    std::vector<std::vector<std::string>> ProcCalls() {
        std::vector<std::vector<std::string>> calls;
        for (const std::string& line : Split(Bytes(dir_.File("calls.txt")), '\n'))
            if (!line.empty()) calls.push_back(Split(line, '|'));
        return calls;
    }

    // The driver holds pointers into these strings until the run is over.
    std::vector<std::string> data_;
};

// Scan runs that write built-in Group 4 TIFF documents, from a stack of real
// bilevel sheets read back through libtiff and ImageMagick.
class TiffRunTest : public ScanRunTest {
protected:
    // Built-in Group 4 TIFF documents in savePath (the test's folder when empty).
    HWND Start(const std::string& ini, const std::string& savePath = "") {
        WriteIni(ini + "SavePath=" + (savePath.empty() ? dir_.Path() : savePath) +
                 "\r\nImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nReview=ON\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(kParamVisibility, "VISIBLE");
        return dialog;
    }
    // Page n of the test's stack and its Group 4 data (most significant bit first).
    const Image& Sheet(int n) {
        while (static_cast<int>(sheets_.size()) <= n) {
            sheets_.push_back(MakeBilevel(800, 300 + 8 * static_cast<uint32_t>(sheets_.size()),
                                          static_cast<unsigned>(sheets_.size()) + 3));
            std::string why;
            g4_.push_back(NativeG4(sheets_.back(), dir_, &why));
            EXPECT_FALSE(g4_.back().empty()) << why;
        }
        return sheets_[n];
    }
    void QueueSheet(int n, int32_t status = 0) {
        const Image& im = Sheet(n);
        QueuePage(status, g4_[n], kKindInMemory, -1, im.width, im.height);
    }
    // The pixels of page `index` of a file, as ImageMagick decodes them.
    std::string PagePixels(const std::string& path, int index, const char* coder = "") {
        std::string out = dir_.File("decoded.pbm");
        NativeResult r =
            RunNative("convert " + ShellQuote(coder + UnixPathOf(path) + "[" + std::to_string(index) + "]") + " " +
                      ShellQuote("pbm:" + UnixPathOf(out)));
        std::string bytes;
        if (r.ran && r.exitCode == 0) ReadWholeFile(out, &bytes);
        DeleteFileA(out.c_str());
        return bytes;
    }
    // The file holds exactly these sheets, in order.
    void ExpectSheets(const std::string& path, const std::vector<int>& sheets, const char* coder = "") {
        SCOPED_TRACE(path);
        std::string file;
        ASSERT_TRUE(ReadWholeFile(path, &file));
        if (!*coder) { EXPECT_EQ(TiffPages(path), static_cast<int>(sheets.size())) << "libtiff's page count"; }
        for (size_t i = 0; i < sheets.size(); ++i)
            EXPECT_TRUE(PagePixels(path, static_cast<int>(i), coder) == NetpbmOf(Sheet(sheets[i]))) << "page " << i;
    }
    // What is in the folder besides the test's own files.
    std::vector<std::string> Documents(const std::string& folder = "") {
        std::vector<std::string> out;
        for (const std::string& n : Listing(folder.empty() ? dir_.Path() : folder)) {
            std::string u = Upper(n);
            if (u != "HOST.INI" && u != "SCAN.LOG" && u != "NATIVE.PBM" && u != "NATIVE.TIF") out.push_back(u);
        }
        return out;
    }
    // The host's records start again, as for a new host session.
    void ResetHost() {
        ResetHostRecords();
        for (const FrameMessage& m : frame_.Seen(kReviewMessage)) RMM_Free(reinterpret_cast<void*>(m.lParam));
        frame_.Clear();
    }
    // The host and the driver as a new case finds them.
    void NextCase() {
        ResetHost();
        ResetPageDriver();
    }
    // The log's error lines, one a line.
    std::string ErrorLines() {
        std::string lines;
        for (const std::string& line : ErrorLinesOf(Log())) lines += line + "\n";
        return lines;
    }
    // A first run makes the earlier document: one page, sheet 0.
    std::string MakeEarlierDocument(const std::string& ini) {
        HWND dialog = Start(ini);
        EXPECT_NE(dialog, nullptr);
        QueueSheet(0);
        QueuePage(kStatusEndOfDocument, std::string());
        PressScan(dialog);
        EXPECT_EQ(Close(), 0);
        return Bytes(dir_.File("SCAN0004.TIF"));
    }

    // The number of pages libtiff finds in a file; -1 when it cannot read it.
    int TiffPages(const std::string& path) {
        NativeResult info = RunNative("tiffinfo " + ShellQuote(UnixPathOf(path)));
        if (!info.ran || info.exitCode != 0) return -1;
        int dirs = 0;
        for (size_t at = info.out.find("TIFF Directory"); at != std::string::npos;
             at = info.out.find("TIFF Directory", at + 1))
            ++dirs;
        return dirs;
    }

    std::vector<Image> sheets_;
    std::vector<std::string> g4_;
};

// The module's own question before a chosen name replaces a file (string 91).
inline std::string OverwriteQuestion(const std::string& path) {
    return "File " + path + " already exists.  Overwrite existing file?";
}

inline constexpr char kMultipageAt4[] =
    "Multipage=ON\r\nFileTemplate=SCAN####\r\nTemplateValues=0004\r\nFileName=SCAN0004\r\n";

}  // namespace testsupport
