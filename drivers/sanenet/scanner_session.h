// The SANE device as the scan sequence drives it: the connection to the
// server, the open device and its options, and page requests read from the
// data connection.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "abi/driver_records.h"
#include "abi/driver_status.h"
#include "abi/raster_page.h"
#include "sane_client.h"

// Page requests answer kStatusNoPage when the feeder is empty, kStatusStopped
// when Stop was pressed and kStatusFailed when the device or the connection
// failed (the driver has said why).

// What the module's record says of the run: whether it is a batch decides
// when the device's scan is cancelled and what follows a blank sheet.
struct RunKind {
    bool batch = false;
    bool despeckle = false;  // bilevel pages lose their specks (despeckle.h)
};

// Opening connects and opens the configured device with the settings'
// options; false (the driver showed why) when that fails. A dialog given is
// the owner of the driver's message boxes.
bool OpenScanner(HWND owner);
void CloseScanner();
// With SkipBlank a blank sheet is left out: a batch scans the next one, a
// single page answers kStatusNoPage.
int32_t ScanPage(RasterPage* page, const RunKind& run);
// A page request that failed under way (out of memory): its data goes, the
// device's scan is cancelled and the driver says why.
void AbortPage(const char* why);
// Blank sheets passed over (SkipBlank) since the driver was loaded.
int32_t BlankSheetsSkipped();
// The page's memory goes; at the end of a run the device's scan is cancelled, once.
void EndPage(const RunKind& run);
// CANCEL now (a page in progress stops at once); the request answers kStatusStopped.
void StopScan();

// The last opening of the device was refused for the account (ACCESS_DENIED).
bool AccessWasDenied();
// What the operator does about it: "it asks for an account, ... Type the user name and password".
std::string AccountAdvice();

// The devices the server listed last (fetched once when none are known).
const std::vector<sane::Device>& KnownDevices();
// Connects afresh and lists the devices; false (with why) when the server cannot be reached.
bool RefreshDevices(std::string* why);
int CurrentDeviceIndex();
// "vendor model (name)".
std::string DeviceText(const sane::Device& d);
// The open device's descriptor of an option, null when unknown.
const sane::OptionDescriptor* FindOption(const char* name);
// The open device, opened if need be; false with why.
bool EnsureDevice(std::string* why);
// The device's values of a string list option, or of the resolution.
std::vector<std::string> OptionChoices(const char* name);

// Sets an option by name from text; `taken` is the value the device took
// (read back when the reply flags it inexact). A SANE status, or kConnectionLost.
int32_t SetOptionText(const char* name, const char* text, std::string* taken);
int32_t GetOptionText(const char* name, std::string* text);
// Options are set again before the next page (the settings changed).
void InvalidateOptions();

// Vendor and model of the device last opened ("" before).
std::string DeviceDescription();
// The last value the device took in place of one asked for: "name: asked -> taken".
const std::string& LastReadBack();
