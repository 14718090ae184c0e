// The network driver's own settings: section "SaneNetwork" of the module's
// INI file. The password is kept only as the platform's protected blob.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "scan_choices.h"

// A whole page: a scanner's slowest page takes minutes, never a quarter of an hour.
constexpr int32_t kPageTimeoutMinMs = 1000, kPageTimeoutMaxMs = 3600000, kPageTimeoutDefaultMs = 900000;
constexpr size_t kNameBytes = 256;
constexpr size_t kOptionsBytes = 1024;

struct NetSettings {
    char Host[kNameBytes];
    int32_t Port;
    char Device[kNameBytes];  // empty: the first device the server lists
    char Source[kNameBytes];  // empty: the device's own
    int32_t Mode;             // kModeBilevel (Gray at depth 1), kModeGray (8 bits)
    int32_t Resolution;       // dots per inch asked for
    int32_t Area;             // kArea...
    char UserName[kNameBytes];
    int32_t ConnectTimeoutMs;
    int32_t ReadTimeoutMs;   // a whole reply, or any wait for a page's data
    int32_t PageTimeoutMs;   // a whole page's data
    bool SkipBlank;          // a blank sheet (blank_page.h) is left out: the next one is scanned
    // Further device options, "name=value;name=value", set in that order.
    char Options[kOptionsBytes];
};

NetSettings DefaultNetSettings();
const NetSettings& NetConfig();
void ApplyNetSettings(const NetSettings& settings);  // brought into range and kept

// Loads section "SaneNetwork" (defaults for an empty name); false when the file cannot be read.
bool LoadNetSettings(const char* iniFile);
bool SaveNetSettings(const char* iniFile);

// The password, unprotected for the moment it is needed; empty when none.
std::string Password();
// Kept protected in memory and written protected at the next save.
bool SetPassword(const char* password);
bool HasPassword();

