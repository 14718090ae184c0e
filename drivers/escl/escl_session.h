// The eSCL device as the scan sequence drives it: its capabilities, one scan
// job a feeder run, one NextDocument a page, DELETE at the end and on Stop.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "escl_protocol.h"
#include "abi/raster_page.h"

// Page requests answer kStatusNoPage when the feeder is empty, kStatusStopped
// when Stop was pressed and kStatusFailed when the device or the connection
// failed (the driver has said why in a box).

// Whether the run is a batch decides when a feeder job ends.
struct RunKind {
    bool batch = false;
};

// Reaches the device and reads its capabilities; false (the driver showed
// why) when that fails. A dialog given owns the driver's message boxes.
bool OpenScanner(HWND owner);
void CloseScanner();
int32_t ScanPage(RasterPage* page);
// A page request that failed under way (out of memory): its data goes, the
// job is deleted and the driver says why.
void AbortPage(const char* why);
// The page's memory goes; at the end of a run the job is deleted, once.
void EndPage(const RunKind& run);
// DELETE of the job now, or as soon as the request under way has been given up.
void StopScan();

// Reads the device's capabilities afresh (Setup Options' Connect); false with why.
bool RefreshCapabilities(std::string* why);
// The capabilities read last; null before.
const escl::Capabilities* KnownCapabilities();
// The device's make and model, "" before they were read.
std::string DeviceName();
// Forget the device: the settings name another.
void ForgetDevice();
