// The numbers and texts of the module's contract as the suites know them: their own
// copy, written from the contract's tables and kept apart from the module's headers,
// so that a number changed on one side is caught by the other.
// The suites are written inside namespace testsupport, where these names hide any
// of the same name that a record header of the module brings along.
#pragma once
#include <cstddef>
#include <cstdint>

namespace testsupport {

// Scan driver entry points by ordinal.
inline constexpr int kOrdDriverInfo = 9;
inline constexpr int kOrdOpenScanner = 10;
inline constexpr int kOrdScanPage = 11;
inline constexpr int kOrdCloseScanner = 12;
inline constexpr int kOrdLoadSettings = 13;
inline constexpr int kOrdSaveSettings = 14;
inline constexpr int kOrdUnused15 = 15;  // bound, never called
inline constexpr int kOrdUnused16 = 16;  // bound, never called
inline constexpr int kOrdDialogHook = 17;
inline constexpr int kOrdReleasePage = 18;
inline constexpr int kOrdAbortScan = 19;
inline constexpr int kOrdPreparePage = 20;
inline constexpr int kOrdScanOptionsHook = 21;
inline constexpr int kOrdRasterType = 22;
inline constexpr int kOrdSetupOptionsHook = 23;
inline constexpr int kOrdVersionTexts = 24;
inline constexpr int kOrdGetParameter = 25;
inline constexpr int kOrdSetParameter = 26;
// The parameter list's length passed with the prepare entry.
inline constexpr int kParameterListEntries = 100;
// The raster type the driver reports for the coming pages.
inline constexpr int32_t kRasterBilevel = 1;
inline constexpr int32_t kRasterGray = 2;

// Status of a page request.
inline constexpr int32_t kStatusPage = 0;
inline constexpr int32_t kStatusNoPage = 1;        // e.g. an empty feeder
inline constexpr int32_t kStatusNoPageToo = 2;
inline constexpr int32_t kStatusFailed = 3;
inline constexpr int32_t kStatusBlock = 4;          // a block, more follow
inline constexpr int32_t kStatusSettingsChanged = 5;
inline constexpr int32_t kStatusFailedToo = 6;
inline constexpr int32_t kStatusEndOfDocument = 7;  // end of the multipage document

// Page records: where the page lies, and how its bits are laid out.
inline constexpr uint32_t kKindNothing = 0;
inline constexpr uint32_t kKindInMemory = 1;
inline constexpr uint32_t kKindModuleFile = 2;
inline constexpr uint32_t kKindDriverFile = 3;
inline constexpr int32_t kBitsReversed = 0;
inline constexpr int32_t kBitsBilevel = 1;
inline constexpr int32_t kBitsGray = 2;
// The parameter list entry that carries a remembered driver value.
inline constexpr uint16_t kParamIdPreviousValue = 2;

// Raster format codes.
inline constexpr int32_t kFormatKeepFile = -2;
inline constexpr int32_t kFormatPageDefault = -1;
inline constexpr int32_t kFormatCals = 1000;
inline constexpr int32_t kFormatTiffG4 = 1001;
inline constexpr int32_t kFormatTiffGray = 1002;
// A CALS Type I file's fixed header; the data follows it.
inline constexpr size_t kCalsHeaderBytes = 2048;

// LastError codes.
inline constexpr int32_t kErrSettings = 2;
inline constexpr int32_t kErrDriverBinding = 4;
inline constexpr int32_t kErrDriverSettings = 5;
inline constexpr int32_t kErrDialogTemplate = 6;
inline constexpr int32_t kErrAutoName = 8;
inline constexpr int32_t kErrSave = 9;
inline constexpr int32_t kErrCustomProc = 10;

// InitialParameters: the host's block of 32-bit words, and the words the module reads.
inline constexpr int kInitialWords = 18;
inline constexpr int kWordCloseFrame = 3;
inline constexpr int kWordSavePath = 4;
inline constexpr int kWordFileName = 5;
inline constexpr int kWordFormatName = 6;
inline constexpr int kWordShowHost = 17;
inline constexpr int32_t kShowHostValue = 6;  // what the closing call passes COM_UI_ShowMivora

// The host frame window's messages.
inline constexpr unsigned kHostCloseCommand = 1030;  // WM_COMMAND: the scan dialog asks to be closed
inline constexpr unsigned kReviewMessage = 2224;      // a document offered for review
inline constexpr unsigned kReviewParam = 110;         // its first parameter

// The dialog identifiers the module passes the host while its dialogs are up, by
// the fourth character of ScannerType.
inline constexpr int32_t kHostDialogScan = 1186;      // '8', '6', 'S' or 's', scan dialog
inline constexpr int32_t kHostDialogOptions = 1187;   // the same, Scan Options
inline constexpr int32_t kHostDialogScan5 = 1188;     // '5', scan dialog
inline constexpr int32_t kHostDialogOptions5 = 1189;  // '5', Scan Options
inline constexpr int32_t kHostDialogOther = 1179;     // any other, both

// Scan dialog controls.
inline constexpr int kCtlOk = 1;
inline constexpr int kCtlCancel = 2;
inline constexpr int kCtlScan = 10000;
inline constexpr int kCtlRunButton = 10001;  // enabled while a scan runs
inline constexpr int kCtlScanOptions = 10002;
inline constexpr int kCtlBrowse = 10004;
inline constexpr int kCtlBatchScan = 10005;
inline constexpr int kCtlFileName = 10006;
inline constexpr int kCtlSavePath = 10007;
inline constexpr int kCtlFormat = 10008;
inline constexpr int kCtlDriverControl = 10010;
inline constexpr int kCtlMultipage = 10019;
inline constexpr int kCtlAutoDeskew = 1059;
inline constexpr int kCtlAutoDespeckle = 1060;
inline constexpr int kCtlReview = 1061;
// The driver's own controls that scan parameters reach.
inline constexpr int kCtlList1 = 1007;
inline constexpr int kCtlList2 = 1005;
inline constexpr int kCtlManual = 1025;
inline constexpr int kCtlAdaptiveArea = 1026;
inline constexpr int kCtlNumber1 = 1011;
inline constexpr int kCtlNumber2 = 1017;
inline constexpr int kCtlNumber3 = 1014;
inline constexpr int kCtlNumber4 = 1020;
inline constexpr int kCtlCheck1 = 1024;
inline constexpr int kCtlCheck2 = 1023;
inline constexpr int kCtlCheck3 = 1053;
inline constexpr int kCtlList3 = 1001;
inline constexpr int kCtlList4 = 1009;
inline constexpr int kCtlCheck4 = 1051;
// Check box and list notifications in WM_COMMAND.
inline constexpr int kNotifyClick = 0;
inline constexpr int kNotifySelChange = 1;

// Scan Options dialog controls.
inline constexpr int kOptTemplateList = 10003;
inline constexpr int kOptAutoName = 10009;
inline constexpr int kOptFileTemplate = 10011;
inline constexpr int kOptTemplateValues = 10012;
inline constexpr int kOptRotation0 = 10013;
inline constexpr int kOptRotation270 = 10014;
inline constexpr int kOptRotation180 = 10015;
inline constexpr int kOptRotation90 = 10016;
inline constexpr int kOptMirror = 10017;
inline constexpr int kOptInvert = 10018;

// Status dialog buttons.
inline constexpr int kCmdRetryScan = 1034;
inline constexpr int kCmdEndMultipage = 1035;
inline constexpr int kCmdStopScan = 1037;
inline constexpr int kCmdRescan = 1048;
inline constexpr int kCmdContinue = 1049;
// The caption of the dialog that asks whether to rescan after changed settings.
inline constexpr const char* kChangedSettingsCaption = "Warning";

// Scan parameter identifiers.
inline constexpr int32_t kParamVisibility = 300;
inline constexpr int32_t kParamLeftToDriver = 301;
inline constexpr int32_t kParamList1 = 310;
inline constexpr int32_t kParamList2 = 311;
inline constexpr int32_t kParamRadioPair = 320;
inline constexpr int32_t kParamNumber1 = 321;
inline constexpr int32_t kParamNumber2 = 322;
inline constexpr int32_t kParamNumber3 = 323;
inline constexpr int32_t kParamNumber4 = 324;
inline constexpr int32_t kParamCheck1 = 325;
inline constexpr int32_t kParamCheck2 = 326;
inline constexpr int32_t kParamCheck3 = 327;
inline constexpr int32_t kParamBatchScan = 330;
inline constexpr int32_t kParamFormat = 340;
inline constexpr int32_t kParamFileName = 341;
inline constexpr int32_t kParamSavePath = 342;
inline constexpr int32_t kParamDriverControl = 350;
inline constexpr int32_t kParamList3 = 351;
inline constexpr int32_t kParamList4 = 352;
inline constexpr int32_t kParamCheck4 = 361;
inline constexpr int32_t kParamInvert = 362;
inline constexpr int32_t kParamMirror = 363;
inline constexpr int32_t kParamRotation = 376;
inline constexpr int32_t kParamAutoName = 380;
inline constexpr int32_t kParamFileTemplate = 381;
inline constexpr int32_t kParamTemplateValues = 382;
inline constexpr int32_t kParamMultipage = 404;
inline constexpr int32_t kParamReview = 405;
inline constexpr int32_t kParamItemsList1 = 10310;
inline constexpr int32_t kParamItemsList2 = 10311;
inline constexpr int32_t kParamItemsFormat = 10340;
inline constexpr int32_t kParamItemsDriverControl = 10350;
inline constexpr int32_t kParamItemsList3 = 10351;
inline constexpr int32_t kParamItemsList4 = 10352;
// A list's item list: the list's identifier plus this.
inline constexpr int32_t kItemListOffset = 10000;

// SCN_GetCurrentScanVersion's buffer: the driver's two texts, one in each half.
inline constexpr size_t kVersionBufferBytes = 2048;
inline constexpr size_t kVersionTextBytes = 1024;

// String table entries the suites see in boxes, controls and lists, by number.
inline constexpr const char* kText7Scan = "&Scan";
inline constexpr const char* kText8Stop = "&Stop";
inline constexpr const char* kText38SaveAs = "Save As";
inline constexpr const char* kText92CannotOpenForOutput = " cannot be opened for output.";  // "File %s" before it
inline constexpr const char* kText97CouldNotWriteRasterData = "Could not write raster data.";
inline constexpr const char* kText248TiffGray = "TIFF MSB - Grayscale";
inline constexpr const char* kText250Cals = "CALS Type I MIL";
inline constexpr const char* kText252TiffG4 = "TIFF LSB - CCITT G4";
// The question between the pages of a batch or multipage run.
inline constexpr const char* kOutOfPaperCaption = "Out of Paper";
inline constexpr const char* kOutOfPaperText = "Continue Scanning?";
// A single scan the driver answered "no page": the status dialogs' own texts.
inline constexpr const char* kNoScanReturnedText = "No scan returned from scanner.\nAutomatic feeder may be empty.";
// The same question after a request the driver failed (not "no page").
inline constexpr const char* kScannerFailureCaption = "Scanner Failure";

}  // namespace testsupport
