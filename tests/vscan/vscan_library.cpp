/*
 * Binds the driver's entry points and drives them through one settings and page cycle for the
 * tests. SetUp puts the path of a temporary INI file into record_; Configure writes that file and
 * has the driver load it, and SaveSettings and Key go the other way. Request then prepares a page
 * and gathers its blocks into a Delivery, using ReadTiff when the driver hands over a file instead
 * of memory. The INI file is shared by the tests and the driver, so the profile cache is flushed
 * between one side's writing and the other's reading.
 */
#include "vscan_library.h"

#include <cstring>

#include "support/copy_text.h"

namespace vscantest {

namespace {
// Nothing checks that T matches the real signature and calling convention, so each pairing with an
// ordinal must be right. A null entry stays null.
template <typename T>
T As(FARPROC entry) {
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(entry));
}

// Reads little-endian: bytes 34 12 give 0x1234. The uint8_t casts stop bytes from 0x80 up being
// sign-extended; the caller makes sure both bytes exist.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | static_cast<uint32_t>(U16(b, at + 2)) << 16; }
}  // namespace

// A failed load is recorded without stopping the constructor and leaves every entry null; the
// fixture's SetUp then ends the test by asserting Module().
VirtualScanner::VirtualScanner() {
    module_ = LoadLibraryA("vscan.dll");
    if (!module_) {
        ADD_FAILURE() << "vscan.dll not loaded, error " << GetLastError();
        return;
    }
    GetInfo = As<DrvGetInfo>(Ordinal(9));
    Open = As<DrvOpenScanner>(Ordinal(10));
    ScanPage = As<DrvScanPage>(Ordinal(11));
    Close = As<DrvCloseScanner>(Ordinal(12));
    Load = As<DrvLoadSettings>(Ordinal(13));
    Save = As<DrvSaveSettings>(Ordinal(14));
    Reserved15 = As<DrvReserved15>(Ordinal(15));
    Reserved16 = As<DrvReserved16>(Ordinal(16));
    ScanHook = As<DrvScanDialogHook>(Ordinal(17));
    EndPage = As<DrvEndPage>(Ordinal(18));
    Abort = As<DrvAbortScan>(Ordinal(19));
    Prepare = As<DrvPreparePage>(Ordinal(20));
    OptionsHook = As<DrvScanOptionsHook>(Ordinal(21));
    RasterType = As<DrvGetRasterType>(Ordinal(22));
    SetupHook = As<DrvSetupOptionsHook>(Ordinal(23));
    Version = As<DrvGetVersion>(Ordinal(24));
    GetParam = As<DrvGetParameter>(Ordinal(25));
    SetParam = As<DrvSetParameter>(Ordinal(26));
}

VirtualScanner::~VirtualScanner() {
    if (module_) FreeLibrary(module_);
}

FARPROC VirtualScanner::Ordinal(int ordinal) const {
    // MAKEINTRESOURCEA puts the number in the pointer's low word, which GetProcAddress takes as an
    // ordinal instead of a name.
    return module_ ? GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

// Takes only little-endian files. Each early return leaves `ok` false, though `tags` may already
// be filled.
TiffFile ReadTiff(const std::string& path) {
    TiffFile tiff;
    std::string b;
    if (!testsupport::ReadWholeFile(path, &b) || b.size() < 8 || b.compare(0, 4, "II*\0", 4) != 0) return tiff;
    uint32_t ifd = U32(b, 4);
    if (ifd + 2 > b.size()) return tiff;
    uint16_t count = U16(b, ifd);
    if (ifd + 2 + 12u * count + 4 > b.size()) return tiff;
    for (uint16_t i = 0; i < count; ++i) {
        // Entries are 12 bytes: tag at 0, type at 2, value at 8. With the directory at 8, entry 2
        // starts at 8 + 2 + 24 = 34. A SHORT (type 3) fills only the first two value bytes.
        size_t e = ifd + 2 + 12u * i;
        uint16_t type = U16(b, e + 2);
        tiff.tags[U16(b, e)] = type == 3 ? U16(b, e + 8) : U32(b, e + 8);
    }
    // Looking up an absent tag inserts it as 0.
    uint32_t offset = tiff.tags[273], size = tiff.tags[279];
    if (static_cast<uint64_t>(offset) + size > b.size()) return tiff;
    tiff.strip.assign(b.begin() + offset, b.begin() + offset + size);
    tiff.ok = true;
    return tiff;
}

std::string PgmBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
    std::string out = "P5\n# test page\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.append(pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> Gradient(uint32_t width, uint32_t height, uint8_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(seed + x * 7 + y * 13);
    return px;
}

// dir_ is declared before ini_ and pages_, so it exists when their paths are built.
VscanTest::VscanTest() : ini_(dir_.File("scan.ini")), pages_(dir_.File("pages")) {}

void VscanTest::SetUp() {
    ASSERT_TRUE(dir_.Ok());
    ASSERT_TRUE(drv_.Module());
    ASSERT_TRUE(CreateDirectoryA(pages_.c_str(), nullptr));
    ASSERT_TRUE(CopyText(record_.IniFileName, ini_.c_str()));
}

int32_t VscanTest::Configure(const std::string& body, int32_t rotation) {
    // `body` continues the [VirtualScanner] section, so its lines land there unless it opens
    // another section.
    EXPECT_TRUE(testsupport::WriteTextFile(ini_, "[Scan]\r\nScanDriver=vscan.dll\r\n[VirtualScanner]\r\n" + body));
    testsupport::FlushProfileCache(ini_);
    record_.RasterRotation = rotation;
    return drv_.Load(&record_, "VSCAN");
}

std::string VscanTest::Key(const char* key, const char* section) {
    testsupport::FlushProfileCache(ini_);
    char value[1024];
    GetPrivateProfileStringA(section, key, "<absent>", value, sizeof value, ini_.c_str());
    return value;
}

int32_t VscanTest::SaveSettings() {
    int32_t result = drv_.Save(&record_, "VSCAN");
    testsupport::FlushProfileCache(ini_);
    return result;
}

bool VscanTest::OpenScanner() { return drv_.Open(GetModuleHandleA(nullptr), nullptr, "C:\\windows\\") != 0; }

Delivery VscanTest::Request() {
    Delivery d;
    memset(params_, 0, sizeof params_);
    params_[0].Id = kParamPreviousValue;
    d.status = drv_.Prepare(params_, kDriverParameterCount);
    // A refused prepare returns with `blocks` and `statuses` empty.
    if (d.status != 0) return d;
    // The cap ends the loop even if the driver keeps answering 4.
    for (int call = 0; call < 100000; ++call) {
        d.status = drv_.ScanPage(&d.page, params_, 1);
        d.statuses.push_back(d.status);
        // Other statuses end the request before a block is recorded: 4, 4, 0 gives three blocks,
        // but 4, 4, 7 gives three statuses and two blocks.
        if (d.status != 0 && d.status != 4 && d.status != 5) break;
        d.blocks.push_back(d.page.DataSize);
        if (d.page.Kind == kPageInMemory && d.page.Data) {
            const uint8_t* data = static_cast<const uint8_t*>(d.page.Data);
            d.bytes.insert(d.bytes.end(), data, data + d.page.DataSize);
        } else if (d.page.Kind == kPageDriverFile && d.page.Data) {
            // Data is a path here, and the strip replaces `bytes` instead of being appended.
            d.bytes = ReadTiff(static_cast<const char*>(d.page.Data)).strip;
        }
        if (d.status != 4) break;
    }
    // strnlen stops at the field's size, so a name filling it without a terminator is still read
    // within bounds.
    d.sheet.assign(reinterpret_cast<const char*>(d.page.DriverOwned),
                   strnlen(reinterpret_cast<const char*>(d.page.DriverOwned), sizeof d.page.DriverOwned));
    return d;
}

void VscanTest::AddPage(const std::string& name, const std::string& bytes) {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(testsupport::WriteTextFile(pages_ + "\\" + name, bytes));
}

}  // namespace vscantest
