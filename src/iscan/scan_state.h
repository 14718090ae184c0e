// The scan run a dialog drives: its phase, the page under way, the document being
// gathered and where its pages go.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"
#include "documents/multipage_document.h"

enum class RunPhase {
    Idle,      // no run
    Running,   // StartScanRun is on the stack and requests pages
    Stopping,  // Stop was pressed: the run ends before its next page request
};
enum class PagePhase {
    None,
    Requesting,  // a page request is under way at the driver
    Accepting,   // the page delivered is being named and saved
};

constexpr int32_t kNoDriverAnswer = INT32_MIN;

struct ScanRun {
    RunPhase Run;
    PagePhase Step;
    bool DriverOpen;    // the scanner is open through the driver
    bool FirstRequest;  // the driver's "first" flag for the next request: no page accepted yet
    bool AbortSent;     // the driver's abort entry was called in this run
    bool PageHeld;      // a request reached the driver and its page is not released yet
    // Of the last page request, for what the operator is told; kNoDriverAnswer
    // when the scan procedure refused it before the driver was asked.
    int32_t LastDriverStatus;
    int32_t FirstSide;  // what NextAutoName is told of the side
    bool InView;        // the page is in the page file list
    bool CountingPages;  // a page was accepted with Multipage on: PageCounter counts from then
    char TargetFileName[129];  // the name under which the current page is saved
    char TempFileName[129];    // SavePath with "SCAN.TMP", once a page came in blocks
    char LastDocument[129];    // the document this dialog last placed and announced
    RasterPage Page;           // the page the driver delivered last
    GatheredDocument Document;  // the multipage document under way
    int32_t DocumentPages;      // pages written into the document under way
};

ScanRun& CurrentScanRun();
void ResetScanRun();
// Pages written into the document under way; 0 before its first page.
int DocumentPageCount();
