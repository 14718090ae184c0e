/*
 * Holds the driver's settings and its password, and moves both to and from the INI section.
 * Changes come in through ApplyNetSettings, which clamps a copy before it replaces the shared
 * g_settings, so readers of NetConfig() find values in range. The password lives apart in
 * g_passwordBlob, encrypted by the Windows data protection API and written as hex digits;
 * Password() decrypts it on each call.
 */
#include "sanenet_settings.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "profile_section.h"
#include "sane_protocol.h"
#include "support/copy_text.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
NetSettings g_settings = DefaultNetSettings();
std::vector<uint8_t> g_passwordBlob;  // CryptProtectData output, never the clear text

const char kSection[] = "SaneNetwork";

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        snprintf(two, sizeof two, "%02X", b);
        out += two;
    }
    return out;
}

// Reads back what Hex wrote: "0AFF" gives the bytes 10 and 255. An odd length or an unreadable
// pair gives an empty result, since a partial blob could not be decrypted.
std::vector<uint8_t> Unhex(const char* text) {
    std::vector<uint8_t> out;
    size_t n = strlen(text);
    if (n % 2) return out;
    for (size_t i = 0; i < n; i += 2) {
        unsigned v = 0;
        if (sscanf(text + i, "%2X", &v) != 1) return {};
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

}  // namespace

NetSettings DefaultNetSettings() {
    NetSettings s{};
    CopyText(s.Host, "127.0.0.1");
    s.Port = sane::kDefaultPort;
    s.Mode = kModeBilevel;
    s.Resolution = 300;
    s.Area = kAreaA4;
    s.ConnectTimeoutMs = 5000;
    s.ReadTimeoutMs = 30000;
    s.PageTimeoutMs = kPageTimeoutDefaultMs;
    return s;
}

const NetSettings& NetConfig() { return g_settings; }

void ApplyNetSettings(const NetSettings& in) {
    NetSettings s = in;
    if (!s.Host[0]) CopyText(s.Host, "127.0.0.1");
    s.Port = Clamp(s.Port, 1, 65535);
    // SaveNetSettings indexes kModeKeys and kAreaKeys with Mode and Area, so neither may leave its
    // range.
    s.Mode = Clamp(s.Mode, kModeBilevel, kModeGray);
    s.Resolution = Clamp(s.Resolution, kResolutionMin, kResolutionMax);
    s.Area = Clamp(s.Area, 0, kAreaCount - 1);
    s.ConnectTimeoutMs = Clamp(s.ConnectTimeoutMs, kTimeoutMinMs, kTimeoutMaxMs);
    s.ReadTimeoutMs = Clamp(s.ReadTimeoutMs, kTimeoutMinMs, kTimeoutMaxMs);
    s.PageTimeoutMs = Clamp(s.PageTimeoutMs, kPageTimeoutMinMs, kPageTimeoutMaxMs);
    g_settings = s;
}

bool LoadNetSettings(const char* iniFile) {
    NetSettings s = DefaultNetSettings();
    // A password from an earlier load must not outlive it when this file has none.
    g_passwordBlob.clear();
    if (iniFile && *iniFile) {
        ProfileSection p(iniFile, kSection);
        p.Text("Host", s.Host, sizeof s.Host);
        p.Number("Port", s.Port);
        p.Text("Device", s.Device, sizeof s.Device);
        p.Text("Source", s.Source, sizeof s.Source);
        p.Word("Mode", kModeKeys, s.Mode);
        p.Number("Resolution", s.Resolution);
        p.Word("Area", kAreaKeys, s.Area);
        p.Text("UserName", s.UserName, sizeof s.UserName);
        p.Number("ConnectTimeout", s.ConnectTimeoutMs);
        p.Number("ReadTimeout", s.ReadTimeoutMs);
        p.Number("PageTimeout", s.PageTimeoutMs);
        p.Switch("SkipBlank", s.SkipBlank);
        p.Text("Options", s.Options, sizeof s.Options);
        // Room for 1024 hex digits, a blob of 512 bytes, and the terminator.
        char blob[1025] = "";
        p.Text("ProtectedPassword", blob, sizeof blob);
        g_passwordBlob = Unhex(blob);
    }
    ApplyNetSettings(s);
    return true;
}

bool SaveNetSettings(const char* iniFile) {
    if (!iniFile || !*iniFile) return false;
    const NetSettings& s = g_settings;
    ProfileSection p(iniFile, kSection);
    p.PutText("Host", s.Host);
    p.PutNumber("Port", s.Port);
    p.PutText("Device", s.Device);
    p.PutText("Source", s.Source);
    p.PutText("Mode", kModeKeys[s.Mode]);
    p.PutNumber("Resolution", s.Resolution);
    p.PutText("Area", kAreaKeys[s.Area]);
    p.PutText("UserName", s.UserName);
    p.PutNumber("ConnectTimeout", s.ConnectTimeoutMs);
    p.PutNumber("ReadTimeout", s.ReadTimeoutMs);
    p.PutNumber("PageTimeout", s.PageTimeoutMs);
    p.PutSwitch("SkipBlank", s.SkipBlank);
    p.PutText("Options", s.Options);
    // The string from Hex lives until the call returns, so its c_str() stays valid.
    p.PutText("ProtectedPassword", g_passwordBlob.empty() ? nullptr : Hex(g_passwordBlob).c_str());
    return p.Ok();
}

std::string Password() {
    if (g_passwordBlob.empty()) return "";
    DATA_BLOB in{static_cast<DWORD>(g_passwordBlob.size()), g_passwordBlob.data()}, out{};
    // With UI forbidden the call fails instead of prompting. A blob made under another Windows
    // account fails too; the result is then empty, as with no password, while HasPassword still
    // answers true.
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return "";
    std::string text(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // Wiped before LocalFree, which does not clear what it releases.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return text;
}

bool SetPassword(const char* password) {
    // Cleared first, so a failed encryption leaves no password, not the former one.
    g_passwordBlob.clear();
    if (!password || !*password) return true;
    DATA_BLOB in{static_cast<DWORD>(strlen(password)), reinterpret_cast<BYTE*>(const_cast<char*>(password))}, out{};
    if (!CryptProtectData(&in, L"SANE network password", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    // Windows allocates the output, so it is copied and then freed with LocalFree.
    g_passwordBlob.assign(out.pbData, out.pbData + out.cbData);
    LocalFree(out.pbData);
    return true;
}

bool HasPassword() { return !g_passwordBlob.empty(); }
