#include "escl_settings.h"

#include "profile_section.h"
#include "support/copy_text.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
EsclSettings g_settings = DefaultEsclSettings();

const char kSection[] = "eSCL";
const char* const kSourceKeys[kSourceCount] = {"Platen", "Feeder", "Duplex"};
const char* const kSourceNames[kSourceCount] = {"Flatbed", "Feeder", "Feeder, both sides"};

}  // namespace

EsclSettings DefaultEsclSettings() {
    EsclSettings s{};
    s.Source = kSourcePlaten;
    s.Mode = kModeBilevel;
    s.Resolution = 300;
    s.Area = kAreaA4;
    s.Threshold = 128;
    s.ConnectTimeoutMs = 5000;
    s.ReadTimeoutMs = 30000;
    s.PageTimeoutMs = 120000;
    s.BusyRetries = 5;
    s.AcceptUntrustedCertificate = false;
    return s;
}

const EsclSettings& EsclConfig() { return g_settings; }

void ApplyEsclSettings(const EsclSettings& in) {
    EsclSettings s = in;
    s.Url[sizeof s.Url - 1] = '\0';
    s.Source = Clamp(s.Source, 0, kSourceCount - 1);
    s.Mode = Clamp(s.Mode, kModeBilevel, kModeGray);
    s.Resolution = Clamp(s.Resolution, kResolutionMin, kResolutionMax);
    s.Area = Clamp(s.Area, 0, kAreaCount - 1);
    s.Threshold = Clamp(s.Threshold, 1, 255);
    s.ConnectTimeoutMs = Clamp(s.ConnectTimeoutMs, kTimeoutMinMs, kTimeoutMaxMs);
    s.ReadTimeoutMs = Clamp(s.ReadTimeoutMs, kTimeoutMinMs, kTimeoutMaxMs);
    s.PageTimeoutMs = Clamp(s.PageTimeoutMs, kTimeoutMinMs, kTimeoutMaxMs);
    s.BusyRetries = Clamp(s.BusyRetries, 0, kBusyRetriesMax);
    g_settings = s;
}

bool LoadEsclSettings(const char* iniFile) {
    EsclSettings s = DefaultEsclSettings();
    if (iniFile && *iniFile) {
        ProfileSection p(iniFile, kSection);
        p.Text("Url", s.Url, sizeof s.Url);
        p.Word("Source", kSourceKeys, s.Source);
        p.Word("Mode", kModeKeys, s.Mode);
        p.Number("Resolution", s.Resolution);
        p.Word("Area", kAreaKeys, s.Area);
        p.Number("Threshold", s.Threshold);
        p.Number("ConnectTimeout", s.ConnectTimeoutMs);
        p.Number("ReadTimeout", s.ReadTimeoutMs);
        p.Number("PageTimeout", s.PageTimeoutMs);
        p.Number("BusyRetries", s.BusyRetries);
        p.Switch("AcceptUntrustedCertificate", s.AcceptUntrustedCertificate);
    }
    ApplyEsclSettings(s);
    return true;
}

bool SaveEsclSettings(const char* iniFile) {
    if (!iniFile || !*iniFile) return false;
    const EsclSettings& s = g_settings;
    ProfileSection p(iniFile, kSection);
    p.PutText("Url", s.Url);
    p.PutText("Source", kSourceKeys[s.Source]);
    p.PutText("Mode", kModeKeys[s.Mode]);
    p.PutNumber("Resolution", s.Resolution);
    p.PutText("Area", kAreaKeys[s.Area]);
    p.PutNumber("Threshold", s.Threshold);
    p.PutNumber("ConnectTimeout", s.ConnectTimeoutMs);
    p.PutNumber("ReadTimeout", s.ReadTimeoutMs);
    p.PutNumber("PageTimeout", s.PageTimeoutMs);
    p.PutNumber("BusyRetries", s.BusyRetries);
    p.PutSwitch("AcceptUntrustedCertificate", s.AcceptUntrustedCertificate);
    return p.Ok();
}

const char* SourceName(int32_t source) {
    return source >= 0 && source < kSourceCount ? kSourceNames[source] : "";
}
