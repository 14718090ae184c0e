// Scan parameter identifiers of SCN_GetScanParameter and SCN_SetScanParameter.
// The module offers every one but kParamDialogVisibility to the driver first
// (ordinals 25 and 26); the driver may answer identifiers of its own too.
#pragma once
#include "contract.h"

ABI_CONSTANT(int32_t, kParamDialogVisibility, 300)  // the module's alone
ABI_CONSTANT(int32_t, kParamDriverDefined, 301)     // the module has no answer
// Get, the driver's alone: how many blank sheets it has passed over since it was
// loaded, in decimal (at most 11 characters). The module reads it before and after
// a run and names the difference in the run's summary; a driver that does not
// answer it has skipped none.
ABI_CONSTANT(int32_t, kParamBlankSheetsSkipped, 990)
ABI_CONSTANT(int32_t, kParamResolution, 310)        // IDC_RESOLUTION
ABI_CONSTANT(int32_t, kParamPageSize, 311)          // IDC_PAGE_SIZE
ABI_CONSTANT(int32_t, kParamThresholdMode, 320)     // IDC_MANUAL / IDC_ADAPTIVE
ABI_CONSTANT(int32_t, kParamBrightness, 321)        // IDC_BRIGHTNESS
ABI_CONSTANT(int32_t, kParamContrast, 322)          // IDC_CONTRAST
ABI_CONSTANT(int32_t, kParamThreshold, 323)         // IDC_THRESHOLD
ABI_CONSTANT(int32_t, kParamArea, 324)              // IDC_AREA
ABI_CONSTANT(int32_t, kParamHalftone, 325)          // IDC_HALFTONE
ABI_CONSTANT(int32_t, kParamSkipBlank, 326)         // IDC_SKIP_BLANK
ABI_CONSTANT(int32_t, kParamReverseOrder, 327)      // IDC_REVERSE_ORDER
ABI_CONSTANT(int32_t, kParamBatchScan, 330)         // IDC_BATCH
ABI_CONSTANT(int32_t, kParamFileFormat, 340)        // IDC_FILE_FORMAT
ABI_CONSTANT(int32_t, kParamFileName, 341)          // IDC_FILE_NAME
ABI_CONSTANT(int32_t, kParamSavePath, 342)          // IDC_SAVE_PATH
ABI_CONSTANT(int32_t, kParamScanner, 350)           // IDC_SCANNER
ABI_CONSTANT(int32_t, kParamPaperSource, 351)       // IDC_PAPER_SOURCE
ABI_CONSTANT(int32_t, kParamColor, 352)             // IDC_COLOR
ABI_CONSTANT(int32_t, kParamNegative, 361)          // IDC_NEGATIVE
ABI_CONSTANT(int32_t, kParamInvert, 362)
ABI_CONSTANT(int32_t, kParamMirror, 363)
ABI_CONSTANT(int32_t, kParamRotation, 376)
ABI_CONSTANT(int32_t, kParamAutoName, 380)
ABI_CONSTANT(int32_t, kParamFileTemplate, 381)
ABI_CONSTANT(int32_t, kParamTemplateValues, 382)
ABI_CONSTANT(int32_t, kParamMultipage, 404)         // IDC_MULTIPAGE
ABI_CONSTANT(int32_t, kParamReview, 405)            // IDC_REVIEW
// A list's identifier plus this reads all its items (get only).
ABI_CONSTANT(int32_t, kItemListOffset, 10000)

// A driver's answer at ordinals 25 and 26; any other value than kParamHandled
// hands the identifier to the module.
ABI_CONSTANT(int32_t, kParamHandled, 0)
ABI_CONSTANT(int32_t, kParamNotHandled, 1)

// Value words of switches, check boxes and the two choices; a set compares
// them without regard to case, a get gives them in upper case. Numbers travel
// as decimal text.
ABI_TEXT(kValueOn, "ON")
ABI_TEXT(kValueOff, "OFF")
ABI_TEXT(kValueToggle, "TOGGLE")  // set only: inverts
ABI_TEXT(kValueVisible, "VISIBLE")
ABI_TEXT(kValueInvisible, "INVISIBLE")
ABI_TEXT(kValueManual, "MANUAL")                // parameter 320
ABI_TEXT(kValueAdaptiveArea, "ADAPTIVE AREA")  // parameter 320
