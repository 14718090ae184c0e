// The virtual scanner's own settings: section "VirtualScanner" of the
// module's INI file, the lists its dialogs show, and their limits.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

enum : int32_t { kFlatbed = 0, kFeeder = 1, kScannerCount = 2 };
enum : int32_t { kSourceFolder = 0, kSourceTestPage = 1 };
enum : int32_t { kSizeAuto = 0, kSizeLetter, kSizeLegal, kSizeA4, kSizeA5, kPageSizeCount };
enum : int32_t { kColorBilevel = 0, kColorGray = 1 };
enum : int32_t { kDeliverMemory = 0, kDeliverBlocks = 1, kDeliverFile = 2 };

constexpr int32_t kLevelMin = 0, kLevelMax = 255, kLevelDefault = 128;
constexpr int32_t kAreaMin = 3, kAreaMax = 255, kAreaDefault = 15;
constexpr int32_t kBlockMin = 1, kBlockMax = 16 * 1024 * 1024, kBlockDefault = 64 * 1024;
constexpr int32_t kTestPagesMax = 9999;
constexpr int32_t kFlatbedMaxDpi = 300;
constexpr size_t kScriptBytes = 256;

struct VirtualSettings {
    int32_t Scanner;  // kFlatbed, kFeeder
    bool Online;      // false: the scanner refuses to open
    bool FailLoad;    // true: loading reports failure (tests)
    int32_t Source;   // kSourceFolder, kSourceTestPage
    char PageFolder[MAX_PATH + 1];
    int32_t TestPages;     // test pages a feeder holds
    int32_t PageSize;      // kSize...; Auto keeps a folder page's own size
    int32_t Resolution;    // dots per inch, one of the listed values
    int32_t Color;         // kColorBilevel, kColorGray
    int32_t Brightness;    // 0..255, 128 leaves the page as it is
    int32_t Contrast;      // 0..255, 128 leaves the page as it is
    int32_t Threshold;     // 0..255: darker pixels turn black
    bool Adaptive;         // threshold against the mean of an area around each pixel
    int32_t AdaptiveArea;  // side of that area in pixels
    bool Halftone;         // ordered dither instead of a threshold
    bool Negative;
    bool SkipBlank;
    bool ReverseOrder;                  // the feeder takes the folder's pages last name first
    int32_t Delivery;                   // kDeliver...
    int32_t BlockSize;                  // bytes per block
    char PageFileFolder[MAX_PATH + 1];  // empty: the temporary directory
    char ScanStatus[kScriptBytes];      // "n:s,...": page request n answers s (tests)
    char PrepareStatus[kScriptBytes];   // the same for page preparation
    int32_t AbortStatus;                // answer of the request after an abort
    int32_t Rotation;                   // the module's RasterRotation, taken at load and save; not stored
    bool Despeckle;                     // the module's AutoDespeckle, taken the same way
};

VirtualSettings DefaultSettings();
const VirtualSettings& Settings();
// Brings every value into range (resolution to the scanner's list) and keeps it.
void ApplySettings(const VirtualSettings& settings);

// Section "VirtualScanner" of the file; an empty name gives the defaults.
// Returns false when the settings ask for a failed load.
bool LoadSettings(const char* iniFile);
// False when a key could not be written or the name is empty.
bool SaveSettings(const char* iniFile);

// The lists the dialogs show; items depend on the settings (the flatbed
// offers fewer resolutions).
enum class Choice { Scanner, Source, PageSize, Resolution, Color, Delivery };
int ChoiceCount(Choice choice, const VirtualSettings& settings);
const char* ChoiceText(Choice choice, int index, const VirtualSettings& settings);  // null out of range
int ChoiceIndex(Choice choice, const VirtualSettings& settings);
void SelectChoice(Choice choice, int index, VirtualSettings& settings);
// First item whose text begins with prefix, ignoring case; -1 when none.
int FindChoice(Choice choice, const char* prefix, const VirtualSettings& settings);

const char* ScannerName(int index);
// Pixels of a page size at a resolution; false for Auto.
bool PageSizePixels(int32_t pageSize, int32_t dpi, uint32_t* width, uint32_t* height);
// The status a script gives request n; false when it names no status for n.
bool ScriptedStatus(const char* script, int32_t n, int32_t* status);
