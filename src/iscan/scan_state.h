// State of the scan sequence: its flags, the current page and its names.
#pragma once
#include <cstdint>

#include "abi/raster_page.h"

struct ScanState {
    int32_t bScanOpen;        // a page is being accepted
    int32_t bMultipageOpen;   // a page was accepted with Multipage on
    int32_t bCmdLine;
    int32_t bScanActive;      // a page request is under way
    int32_t bAutoScanActive;  // a scan run is under way
    int32_t bDriverOpen;      // the scanner is open through the driver
    int32_t bFirstAuto;
    int32_t bFirstPage;
    int32_t bFirstSide;
    int32_t bFileOpen;        // never set; tested as clear
    int32_t bInView;
    char TargetFileName[129];  // the name under which the current page is saved
    char TempFileName[129];    // SavePath with "SCAN.TMP", once a page came in blocks
    char LastDocument[129];    // the document this dialog last placed and announced
    RasterPage Page;        // the page the driver delivered last
    int32_t DocumentPages;  // pages written into the document under way
};

ScanState& CurrentScanState();
void ResetScanState();
RasterPage& LastPage();
// Pages written into the document under way; 0 before its first page.
int DocumentPageCount();
