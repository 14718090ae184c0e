// Pages saved through the host's formats: the Save As dialog of a scan run, the
// hand-over of the closing call and a conversion the host refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../unit/raster_fixture.h"
#include "abi/driver_records.h"
#include "abi/raster_page.h"
#include "host/host_suite.h"
#include "host_fixture.h"

namespace testsupport {
namespace {

constexpr uint16_t kTagCompression = 259, kTagOrientation = 274;

class ExternalFormats : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        driver_.SetRasterType(kRasterBilevel);
        driver_.SetResult(kOrdRasterType, 1);
        data_.reserve(16);
    }
    // One whole page of Group 4 data, MSB first, for ordinal 11.
    void QueueG4(const Image& im, const std::string& g4) {
        data_.push_back(g4);
        RasterPage page{};
        page.Data = &data_.back()[0];
        page.DataSize = static_cast<uint32_t>(g4.size());
        page.Width = im.width;
        page.Height = im.height;
        page.Resolution = 200;
        page.BitLayout = kBitsBilevel;
        page.Kind = kKindInMemory;
        TdcPage answer{};
        memcpy(answer.Record, &page, sizeof page);
        answer.Status = 0;
        answer.ParamIndex = -1;
        ASSERT_EQ(driver_.QueuePage(&answer), 1);
    }
    HWND Start(const std::string& ini) {
        WriteIni(ini + "SavePath=" + dir_.Path() + "\r\n");
        HWND dialog = OpenDialog();
        if (dialog) mod_.SetScanParameter(kParamVisibility, "VISIBLE");
        return dialog;
    }
    void PressScan(HWND dialog) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kCtlScan, BN_CLICKED), 0); }
    std::string Read(const std::string& name) {
        std::string b;
        ReadWholeFile(dir_.File(name), &b);
        return b;
    }
    HST_Record Host() {
        HST_Record r;
        HST_GetRecord(&r);
        return r;
    }
    // The page image and its native Group 4 data; empty when the tools are missing.
    bool MakePage(Image* im, std::string* g4) {
        *im = MakeBilevel(120, 48, 7);
        std::string why;
        *g4 = NativeG4(*im, dir_, &why);
        if (g4->empty()) ADD_FAILURE() << "no native encoder: " << why;
        return !g4->empty();
    }
    // A page queued for a run whose automatic name, SCAN0001.MIL, names an
    // existing document, so the raster output asks for a name; the dialog or null.
    HWND StartOverExistingDocument(Image* im) {
        std::string g4;
        if (!MakePage(im, &g4)) return nullptr;
        WriteTextFile(dir_.File("SCAN0001.MIL"), "earlier document");
        HWND dialog = Start("AutoName=ON\r\nImageIgnore=ON\r\nBilevelFormat=1000\r\nFileTemplate=SCAN####\r\n"
                            "TemplateValues=0001\r\nFileName=SCAN0001\r\n");
        if (dialog) QueueG4(*im, g4);
        return dialog;
    }
    // The initial parameters a host sets before the closing call.
    void SetInitialParameters(int word, uint32_t value) {
        auto* block = static_cast<uint32_t*>(RMM_CallocName(1, 72, "test", 1));
        ASSERT_NE(block, nullptr);
        block[word] = value;
        ASSERT_EQ(mod_.SetInitialParamaters(block), 0);
    }
    std::vector<std::string> data_;
};

// With the built-in list, an existing file makes the raster output ask for a name;
// choosing the G4 type turns the MIL name into a TIF one and the page is G4 TIFF.
TEST_F(ExternalFormats, SaveAsTypeChoiceDecidesNameAndFormat) {
    Image im;
    HWND dialog = StartOverExistingDocument(&im);
    ASSERT_NE(dialog, nullptr);
    DialogAnswerer dialogs;
    // The G4 type, and the name as the user types it after the type change.
    dialogs.ExpectFileDialog(kText38SaveAs, "SCAN0001.TIF", 1, IDOK);
    PressScan(dialog);
    std::string seen;
    for (const DialogRecord& r : dialogs.Records())
        seen += std::string(DialogKindName(r.kind)) + " '" + r.caption + "' offering '" + r.initialFileName + "'; ";
    SCOPED_TRACE("dialogs: " + seen);
    ASSERT_GE(dialogs.Count(), 1u);
    const DialogRecord& saveAs = dialogs.Record(0);
    EXPECT_EQ(saveAs.caption, kText38SaveAs);
    EXPECT_EQ(saveAs.fileTypes, (std::vector<std::string>{kText250Cals, kText252TiffG4}));
    EXPECT_EQ(saveAs.initialFileType, 0);
    EXPECT_NE(saveAs.initialFileName.find("SCAN0001.MIL"), std::string::npos) << saveAs.initialFileName;
    EXPECT_EQ(Read("SCAN0001.MIL"), "earlier document") << "the existing document was overwritten";
    std::string tif = Read("SCAN0001.TIF");
    ASSERT_GT(tif.size(), 8u) << "no SCAN0001.TIF: the G4 type chosen in Save As did not reach the saved name";
    auto entries = TiffEntries(tif, U32At(tif, 4));
    EXPECT_EQ(TiffValue(entries, kTagCompression), 4u);
    std::string err;
    EXPECT_EQ(NativeDecode(dir_.File("SCAN0001.TIF"), false, &err), NetpbmOf(im)) << err;
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(result_.RasterFormat, kFormatTiffG4);
}

TEST_F(ExternalFormats, CancelledSaveAsWritesNothing) {
    Image im;
    HWND dialog = StartOverExistingDocument(&im);
    ASSERT_NE(dialog, nullptr);
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog(kText38SaveAs, "SCAN0001.TIF", -1, IDCANCEL);
    // Whatever the module reports about the cancelled save, it is a message box.
    PressScan(dialog);
    for (size_t i = 1; i < dialogs.Count(); ++i)
        EXPECT_EQ(dialogs.Record(i).kind, DialogKind::MessageBox) << dialogs.Record(i).caption;
    EXPECT_EQ(Read("SCAN0001.MIL"), "earlier document");
    EXPECT_FALSE(FileExists(dir_.File("SCAN0001.TIF")));
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(result_.RasterFormat, kFormatCals);  // no type was picked
}

// The closing call hands the page on: the target becomes a host G4 TIFF whose
// Orientation carries the rotation and the mirror, with the scanned pixels.
TEST_F(ExternalFormats, ClosingHandOverConvertsWithRotationAndMirror) {
    Image im;
    std::string g4;
    if (!MakePage(&im, &g4)) return;
    HWND dialog = Start("AutoName=OFF\r\nImageIgnore=OFF\r\nBilevelFormat=1\r\nRasterRotation=90\r\nMirror=ON\r\n"
                        "FileName=HAND\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueG4(im, g4);
    PressScan(dialog);
    ASSERT_TRUE(FileExists(dir_.File("HAND.TIF")));
    SetInitialParameters(kWordShowHost, 1);
    int showsBefore = Host().ShowMivoraCalls;
    EXPECT_EQ(Close(), 1);
    EXPECT_EQ(result_.RasterFormat, 1);
    EXPECT_EQ(result_.Rotation, 90);
    EXPECT_EQ(result_.Mirror, 1u);
    EXPECT_STRCASEEQ(result_.TargetFileName, dir_.File("HAND.TIF").c_str());
    std::string tif = Read("HAND.TIF");
    ASSERT_GT(tif.size(), 8u);
    EXPECT_EQ(tif.substr(0, 4), std::string("II*\0", 4));
    auto entries = TiffEntries(tif, U32At(tif, 4));
    EXPECT_EQ(TiffValue(entries, kTagCompression), 4u);
    EXPECT_EQ(TiffValue(entries, kTagOrientation), 5u);  // 90 degrees, mirrored
    std::string err;
    EXPECT_EQ(NativeDecode(dir_.File("HAND.TIF"), false, &err), NetpbmOf(im)) << err;
    NativeResult info = RunNative("tiffinfo " + ShellQuote(UnixPathOf(dir_.File("HAND.TIF"))));
    ASSERT_TRUE(info.ran) << info.why;
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Orientation: row 0 lhs, col 0 top"), std::string::npos) << info.out;
    HST_Record host = Host();
    EXPECT_EQ(host.ShowMivoraCalls, showsBefore + 1);
    EXPECT_EQ(host.ShowMivoraLast, kShowHostValue);
    EXPECT_EQ(mod_.GetInitialParamaters(), nullptr) << "the copy is released";
}

// Without initial parameters the closing call hands nothing on.
TEST_F(ExternalFormats, PlainCloseLeavesTheTargetAsScanned) {
    Image im;
    std::string g4;
    if (!MakePage(&im, &g4)) return;
    HWND dialog = Start("AutoName=OFF\r\nImageIgnore=OFF\r\nBilevelFormat=1\r\nFileName=PLAIN\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueG4(im, g4);
    PressScan(dialog);
    std::string before = Read("PLAIN.TIF");
    ASSERT_GT(before.size(), 8u);
    auto entries = TiffEntries(before, U32At(before, 4));
    EXPECT_EQ(TiffValue(entries, kTagOrientation), 1u);
    int showsBefore = Host().ShowMivoraCalls;
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(Read("PLAIN.TIF"), before);
    EXPECT_EQ(Host().ShowMivoraCalls, showsBefore);
}

// A host format of the bilevel list that cannot hold bilevel pages: the host refuses
// to write it, the module does not look at the save's result, and the page stays in
// the built-in file it wrote first (CALS Type I) under the target name.
TEST_F(ExternalFormats, RefusedConversionKeepsThePageFile) {
    Image im;
    std::string g4;
    if (!MakePage(&im, &g4)) return;
    HWND dialog = Start("AutoName=OFF\r\nImageIgnore=OFF\r\nBilevelFormat=32\r\nFileName=GRAY\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueG4(im, g4);
    DialogAnswerer dialogs(3000);
    PressScan(dialog);
    std::string kept = Read("GRAY.TIF");
    ASSERT_EQ(kept.size(), kCalsHeaderBytes + g4.size()) << "the page file is gone";
    EXPECT_EQ(kept.substr(kCalsHeaderBytes), g4);
    std::string err;
    EXPECT_EQ(NativeDecode(dir_.File("GRAY.TIF"), false, &err, "cals:"), NetpbmOf(im)) << err;
    EXPECT_EQ(HST_LiveImagingObjects(), 0);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(result_.RasterFormat, 32);
}

}  // namespace
}  // namespace testsupport
