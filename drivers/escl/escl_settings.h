// The eSCL driver's own settings: section "eSCL" of the module's INI file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "scan_choices.h"

enum : int32_t { kSourcePlaten = 0, kSourceFeeder, kSourceDuplex, kSourceCount };
constexpr int32_t kBusyRetriesMax = 20;
constexpr size_t kUrlBytes = 512;

struct EsclSettings {
    char Url[kUrlBytes];     // http://host:port/eSCL or https://...
    int32_t Source;          // kSource...
    int32_t Mode;            // kModeBilevel, kModeGray
    int32_t Resolution;      // dots per inch asked for
    int32_t Area;            // kArea..., from the top left corner
    int32_t Threshold;       // 1..255: a gray value below it is black on a bilevel page
    int32_t ConnectTimeoutMs;
    int32_t ReadTimeoutMs;   // longest silence, and the whole of any reply but a page
    int32_t PageTimeoutMs;   // the whole of a page's reply
    int32_t BusyRetries;     // 503 answers retried after a pause
    bool AcceptUntrustedCertificate;  // HTTPS with a certificate the platform does not trust
};

EsclSettings DefaultEsclSettings();
const EsclSettings& EsclConfig();
void ApplyEsclSettings(const EsclSettings& settings);  // brought into range and kept

// Loads section "eSCL" (defaults for an empty name).
bool LoadEsclSettings(const char* iniFile);
bool SaveEsclSettings(const char* iniFile);

const char* SourceName(int32_t source);
