#include "driver_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "profile_section.h"
#include "support/copy_text.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
VirtualSettings g_settings = DefaultSettings();

const char kSection[] = "VirtualScanner";

// Indexed by kFlatbed and kFeeder; these texts are also what FindChoice compares a scanner name
// with.
const char* const kScannerNames[kScannerCount] = {"Virtual Flatbed 300 dpi", "Virtual Feeder (ADF)"};
const char* const kSourceNames[] = {"Page folder", "Built-in test page"};
// The INI file holds these words instead of the display names or the numbers. Each key table must
// keep the order of its name table, since one index serves both.
const char* const kSourceKeys[] = {"Folder", "TestPage"};
const char* const kPageSizeNames[kPageSizeCount] = {"Auto (size of the page)", "Letter (8.5 x 11 in)",
                                                    "Legal (8.5 x 14 in)", "A4 (210 x 297 mm)", "A5 (148 x 210 mm)"};
const char* const kPageSizeKeys[kPageSizeCount] = {"Auto", "Letter", "Legal", "A4", "A5"};
// Tenths of a millimetre, so inches and millimetres both come out exact.
const int32_t kPageSizeTenthMm[kPageSizeCount][2] = {{0, 0}, {2159, 2794}, {2159, 3556}, {2100, 2970}, {1480, 2100}};
// Must stay in ascending order and in step with kResolutionNames: MaxResolutionIndex cuts the list
// from its end, and SnapResolution keeps the last value that fits.
const int32_t kResolutions[] = {75, 100, 150, 200, 300, 400, 600};
const char* const kResolutionNames[] = {"75 dpi", "100 dpi", "150 dpi", "200 dpi", "300 dpi", "400 dpi", "600 dpi"};
const char* const kColorNames[] = {"Black and white", "Grayscale"};
const char* const kColorKeys[] = {"Bilevel", "Grayscale"};
const char* const kDeliveryNames[] = {"Whole page in memory", "In blocks", "As a file"};
const char* const kDeliveryKeys[] = {"Memory", "Blocks", "File"};
const char* const kThresholdKeys[] = {"Manual", "Adaptive"};

constexpr int kResolutionCount = static_cast<int>(sizeof kResolutions / sizeof kResolutions[0]);

// Takes the array by reference, so passing a plain pointer fails to compile instead of giving a
// wrong count.
template <typename T, size_t N>
constexpr int CountOf(T (&)[N]) {
    return static_cast<int>(N);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The lists are trimmed by this index: it is 4 (300 dpi) for the flatbed and 6 (600 dpi) for the
// feeder.
int MaxResolutionIndex(int32_t scanner) {
    int last = kResolutionCount - 1;
    if (scanner == kFlatbed) {
        while (last > 0 && kResolutions[last] > kFlatbedMaxDpi) --last;
    }
    return last;
}

// The largest listed resolution not above dpi, within what the scanner offers.
int32_t SnapResolution(int32_t dpi, int32_t scanner) {
    // Starting from index 0 means that a value below the smallest entry becomes 75. For example
    // 250 becomes 200, and 600 becomes 300 on the flatbed but stays 600 on the feeder.
    int best = 0;
    for (int i = 0; i <= MaxResolutionIndex(scanner); ++i) {
        if (kResolutions[i] <= dpi) best = i;
    }
    return kResolutions[best];
}

// Reads and writes section "VirtualScanner" of one INI file.
class Profile : public ProfileSection {
public:
    explicit Profile(const char* file) : ProfileSection(file, kSection) {}
};

}  // namespace

VirtualSettings DefaultSettings() {
    // The braces zero every field, so texts start empty and switches off; only values that differ
    // from this need a line below.
    VirtualSettings s{};
    s.Scanner = kFeeder;
    s.Online = true;
    s.Source = kSourceTestPage;
    s.TestPages = 3;
    s.PageSize = kSizeAuto;
    s.Resolution = 300;
    // Black and white, as document scanners come set: the module files such pages as Group 4.
    s.Color = kColorBilevel;
    s.Brightness = kLevelDefault;
    s.Contrast = kLevelDefault;
    s.Threshold = kLevelDefault;
    s.AdaptiveArea = kAreaDefault;
    s.Delivery = kDeliverMemory;
    s.BlockSize = kBlockDefault;
    s.AbortStatus = 2;
    return s;
}

// Returns a reference to the live record, so a later ApplySettings shows through it. Code that
// wants to edit takes a copy.
const VirtualSettings& Settings() { return g_settings; }

// Out-of-range values are corrected silently, never refused. Texts, switches, AbortStatus and
// Rotation pass through unchanged.
void ApplySettings(const VirtualSettings& in) {
    VirtualSettings s = in;
    s.Scanner = Clamp(s.Scanner, 0, kScannerCount - 1);
    s.Source = Clamp(s.Source, 0, CountOf(kSourceNames) - 1);
    s.TestPages = Clamp(s.TestPages, 0, kTestPagesMax);
    s.PageSize = Clamp(s.PageSize, 0, kPageSizeCount - 1);
    // Must follow the clamping of Scanner, because the list of resolutions depends on it: 400 dpi
    // with scanner 0 is stored as 300.
    s.Resolution = SnapResolution(s.Resolution, s.Scanner);
    s.Color = Clamp(s.Color, 0, CountOf(kColorNames) - 1);
    s.Brightness = Clamp(s.Brightness, kLevelMin, kLevelMax);
    s.Contrast = Clamp(s.Contrast, kLevelMin, kLevelMax);
    s.Threshold = Clamp(s.Threshold, kLevelMin, kLevelMax);
    s.AdaptiveArea = Clamp(s.AdaptiveArea, kAreaMin, kAreaMax);
    s.Delivery = Clamp(s.Delivery, 0, CountOf(kDeliveryNames) - 1);
    s.BlockSize = Clamp(s.BlockSize, kBlockMin, kBlockMax);
    g_settings = s;
}

bool LoadSettings(const char* iniFile) {
    VirtualSettings s = DefaultSettings();
    s.Rotation = g_settings.Rotation;
    s.Despeckle = g_settings.Despeckle;
    if (iniFile && *iniFile) {
        Profile p(iniFile);
        p.Number("Scanner", s.Scanner);
        p.Switch("Online", s.Online);
        p.Word("Source", kSourceKeys, s.Source);
        p.Text("PageFolder", s.PageFolder, sizeof s.PageFolder);
        p.Number("TestPages", s.TestPages);
        p.Word("PageSize", kPageSizeKeys, s.PageSize);
        p.Number("Resolution", s.Resolution);
        p.Word("Color", kColorKeys, s.Color);
        p.Number("Brightness", s.Brightness);
        p.Number("Contrast", s.Contrast);
        p.Number("Threshold", s.Threshold);
        int32_t mode = s.Adaptive ? 1 : 0;
        p.Word("ThresholdMode", kThresholdKeys, mode);
        s.Adaptive = mode == 1;
        p.Number("AdaptiveArea", s.AdaptiveArea);
        p.Switch("Halftone", s.Halftone);
        p.Switch("Negative", s.Negative);
        p.Switch("SkipBlank", s.SkipBlank);
        p.Switch("ReverseOrder", s.ReverseOrder);
        p.Word("Delivery", kDeliveryKeys, s.Delivery);
        p.Number("BlockSize", s.BlockSize);
        p.Text("PageFileFolder", s.PageFileFolder, sizeof s.PageFileFolder);
        p.Switch("FailLoad", s.FailLoad);
        p.Text("ScanStatus", s.ScanStatus, sizeof s.ScanStatus);
        p.Text("PrepareStatus", s.PrepareStatus, sizeof s.PrepareStatus);
        p.Number("AbortStatus", s.AbortStatus);
    }
    ApplySettings(s);
    return !g_settings.FailLoad;
}

bool SaveSettings(const char* iniFile) {
    if (!iniFile || !*iniFile) return false;
    const VirtualSettings& s = g_settings;
    Profile p(iniFile);
    p.PutNumber("Scanner", s.Scanner);
    p.PutSwitch("Online", s.Online);
    // The key tables are indexed without a check here; that holds because g_settings is only ever
    // set from the defaults or through ApplySettings.
    p.PutText("Source", kSourceKeys[s.Source]);
    p.PutText("PageFolder", s.PageFolder);
    p.PutNumber("TestPages", s.TestPages);
    p.PutText("PageSize", kPageSizeKeys[s.PageSize]);
    p.PutNumber("Resolution", s.Resolution);
    p.PutText("Color", kColorKeys[s.Color]);
    p.PutNumber("Brightness", s.Brightness);
    p.PutNumber("Contrast", s.Contrast);
    p.PutNumber("Threshold", s.Threshold);
    p.PutText("ThresholdMode", kThresholdKeys[s.Adaptive ? 1 : 0]);
    p.PutNumber("AdaptiveArea", s.AdaptiveArea);
    p.PutSwitch("Halftone", s.Halftone);
    p.PutSwitch("Negative", s.Negative);
    p.PutSwitch("SkipBlank", s.SkipBlank);
    p.PutSwitch("ReverseOrder", s.ReverseOrder);
    p.PutText("Delivery", kDeliveryKeys[s.Delivery]);
    p.PutNumber("BlockSize", s.BlockSize);
    p.PutText("PageFileFolder", s.PageFileFolder);
    // The test keys go through PutTestText, with an empty text standing for the ordinary case,
    // here a load that succeeds.
    p.PutTestText("FailLoad", s.FailLoad ? "ON" : "");
    p.PutTestText("ScanStatus", s.ScanStatus);
    p.PutTestText("PrepareStatus", s.PrepareStatus);
    // Stays empty while AbortStatus has its default; any other value, say 5, is written as "5".
    char abort[16] = "";
    if (s.AbortStatus != DefaultSettings().AbortStatus)
        snprintf(abort, sizeof abort, "%ld", static_cast<long>(s.AbortStatus));
    p.PutTestText("AbortStatus", abort);
    return p.Ok();
}

// Only the resolution list varies: 5 items for the flatbed, 7 for the feeder. ChoiceText and
// SelectChoice take their bounds from here, so an entry hidden for a scanner can be neither shown
// nor selected.
int ChoiceCount(Choice choice, const VirtualSettings& s) {
    switch (choice) {
        case Choice::Scanner: return kScannerCount;
        case Choice::Source: return CountOf(kSourceNames);
        case Choice::PageSize: return kPageSizeCount;
        case Choice::Resolution: return MaxResolutionIndex(s.Scanner) + 1;
        case Choice::Color: return CountOf(kColorNames);
        case Choice::Delivery: return CountOf(kDeliveryNames);
    }
    return 0;
}

const char* ChoiceText(Choice choice, int index, const VirtualSettings& s) {
    if (index < 0 || index >= ChoiceCount(choice, s)) return nullptr;
    switch (choice) {
        case Choice::Scanner: return kScannerNames[index];
        case Choice::Source: return kSourceNames[index];
        case Choice::PageSize: return kPageSizeNames[index];
        case Choice::Resolution: return kResolutionNames[index];
        case Choice::Color: return kColorNames[index];
        case Choice::Delivery: return kDeliveryNames[index];
    }
    return nullptr;
}

int ChoiceIndex(Choice choice, const VirtualSettings& s) {
    switch (choice) {
        case Choice::Scanner: return s.Scanner;
        case Choice::Source: return s.Source;
        case Choice::PageSize: return s.PageSize;
        case Choice::Resolution:
            // The setting holds the dpi value itself, not a position, so it has to be looked up:
            // 300 gives 4. A value that is not listed gives 0.
            for (int i = 0; i < kResolutionCount; ++i)
                if (kResolutions[i] == s.Resolution) return i;
            return 0;
        case Choice::Color: return s.Color;
        case Choice::Delivery: return s.Delivery;
    }
    return 0;
}

// Changes only the record passed in; the caller must still apply it. An index out of range leaves
// the record as it was.
void SelectChoice(Choice choice, int index, VirtualSettings& s) {
    if (index < 0 || index >= ChoiceCount(choice, s)) return;
    switch (choice) {
        case Choice::Scanner:
            s.Scanner = index;
            // Another scanner may offer fewer resolutions, so the current one is fitted at once:
            // going from the feeder at 600 dpi to the flatbed leaves 300.
            s.Resolution = SnapResolution(s.Resolution, s.Scanner);
            break;
        case Choice::Source: s.Source = index; break;
        case Choice::PageSize: s.PageSize = index; break;
        case Choice::Resolution: s.Resolution = kResolutions[index]; break;
        case Choice::Color: s.Color = index; break;
        case Choice::Delivery: s.Delivery = index; break;
    }
}

// Null or empty text finds nothing, where a plain prefix test would match the first item. The
// search covers only what the current scanner offers, so "600" gives -1 on the flatbed and 6 on
// the feeder.
int FindChoice(Choice choice, const char* prefix, const VirtualSettings& s) {
    size_t n = prefix ? strlen(prefix) : 0;
    if (n == 0) return -1;
    for (int i = 0; i < ChoiceCount(choice, s); ++i) {
        const char* text = ChoiceText(choice, i, s);
        // The length test comes first because the comparison is told to take n characters from
        // both texts, and a shorter item does not have that many.
        if (strlen(text) >= n && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, text, static_cast<int>(n), prefix,
                                                static_cast<int>(n)) == CSTR_EQUAL)
            return i;
    }
    return -1;
}

// Gives an empty text, not null, for a bad index, so callers can print the result directly.
const char* ScannerName(int index) { return index >= 0 && index < kScannerCount ? kScannerNames[index] : ""; }

// An inch is 254 tenths of a millimetre, so pixels are size * dpi / 254, and adding 127 rounds.
// Letter at 300 dpi: 2159 * 300 / 254 is 2550 wide. When the result is false, width and height are
// not written.
bool PageSizePixels(int32_t pageSize, int32_t dpi, uint32_t* width, uint32_t* height) {
    if (pageSize <= kSizeAuto || pageSize >= kPageSizeCount || dpi <= 0) return false;
    // Rounded to the nearest pixel: A4 at 300 dpi is 2480 x 3508.
    *width = static_cast<uint32_t>((kPageSizeTenthMm[pageSize][0] * static_cast<int64_t>(dpi) + 127) / 254);
    *height = static_cast<uint32_t>((kPageSizeTenthMm[pageSize][1] * static_cast<int64_t>(dpi) + 127) / 254);
    return true;
}

// Walks the pairs from left to right and stops at the first one for n. With "1:0,3:5" request 3
// gets 5, while request 2 gets false and *status stays untouched. A null or empty script names
// nothing.
bool ScriptedStatus(const char* script, int32_t n, int32_t* status) {
    const char* p = script;
    while (p && *p) {
        char* end = nullptr;
        long page = strtol(p, &end, 10);
        if (end == p || *end != ':') {
            p += strcspn(p, ",");  // a malformed pair is skipped
            if (*p) ++p;
            continue;
        }
        const char* valueStart = end + 1;
        long value = strtol(valueStart, &end, 10);
        // A pair without a value, such as "3:", is passed over, so a later pair for the same
        // request can still answer.
        bool ok = end != valueStart;
        if (ok && page == n) {
            *status = static_cast<int32_t>(value);
            return true;
        }
        // Anything left between the value and the next comma is ignored; stepping over the comma
        // puts p at the next pair or at the end.
        p = end + strcspn(end, ",");
        if (*p) ++p;
    }
    return false;
}
