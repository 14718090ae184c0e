// Scan parameter identifiers of SCN_GetScanParameter and SCN_SetScanParameter.
// The module offers every one but kParamDialogVisibility to the driver first
// (ordinals 25 and 26); the driver may answer identifiers of its own too.
#pragma once
#include <cstdint>

constexpr int32_t kParamDialogVisibility = 300;  // the module's alone
constexpr int32_t kParamDriverDefined = 301;     // the module has no answer
constexpr int32_t kParamResolution = 310;        // IDC_RESOLUTION
constexpr int32_t kParamPageSize = 311;          // IDC_PAGE_SIZE
constexpr int32_t kParamThresholdMode = 320;     // IDC_MANUAL / IDC_ADAPTIVE
constexpr int32_t kParamBrightness = 321;        // IDC_BRIGHTNESS
constexpr int32_t kParamContrast = 322;          // IDC_CONTRAST
constexpr int32_t kParamThreshold = 323;         // IDC_THRESHOLD
constexpr int32_t kParamArea = 324;              // IDC_AREA
constexpr int32_t kParamHalftone = 325;          // IDC_HALFTONE
constexpr int32_t kParamSkipBlank = 326;         // IDC_SKIP_BLANK
constexpr int32_t kParamReverseOrder = 327;      // IDC_REVERSE_ORDER
constexpr int32_t kParamBatchScan = 330;         // IDC_BATCH
constexpr int32_t kParamFileFormat = 340;        // IDC_FILE_FORMAT
constexpr int32_t kParamFileName = 341;          // IDC_FILE_NAME
constexpr int32_t kParamSavePath = 342;          // IDC_SAVE_PATH
constexpr int32_t kParamScanner = 350;           // IDC_SCANNER
constexpr int32_t kParamPaperSource = 351;       // IDC_PAPER_SOURCE
constexpr int32_t kParamColor = 352;             // IDC_COLOR
constexpr int32_t kParamNegative = 361;          // IDC_NEGATIVE
constexpr int32_t kParamInvert = 362;
constexpr int32_t kParamMirror = 363;
constexpr int32_t kParamRotation = 376;
constexpr int32_t kParamAutoName = 380;
constexpr int32_t kParamFileTemplate = 381;
constexpr int32_t kParamTemplateValues = 382;
constexpr int32_t kParamMultipage = 404;         // IDC_MULTIPAGE
constexpr int32_t kParamReview = 405;            // IDC_REVIEW
// A list's identifier plus this reads all its items (get only).
constexpr int32_t kItemListOffset = 10000;

// A driver's answer at ordinals 25 and 26; any other value than kParamHandled
// hands the identifier to the module.
constexpr int32_t kParamHandled = 0;
constexpr int32_t kParamNotHandled = 1;
