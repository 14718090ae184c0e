/*
 * Reads and writes typed values in one section of an INI file. The readers leave the caller's
 * variable untouched when the key is absent or its value unusable, so it must hold its default
 * beforehand. The writers share one success flag.
 */
#include "profile_section.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "support/copy_text.h"

void ProfileSection::Text(const char* key, char* out, size_t n) {
    char value[1025];
    // A cut value returns 1024, so one of exactly 1024 characters is refused too.
    DWORD got = GetPrivateProfileStringA(section_, key, "", value, sizeof value, file_);
    // Absent, empty or too long: the default stays, never a cut path.
    if (got == 0 || got >= sizeof value - 1 || strlen(value) >= n) return;
    CopyTextN(out, n, value);
}

void ProfileSection::Number(const char* key, int32_t& field) {
    char value[32];
    GetPrivateProfileStringA(section_, key, "", value, sizeof value, file_);
    char* end = nullptr;
    long v = strtol(value, &end, 10);
    // The whole value must be decimal: "300" is stored, "300dpi" stops at the d and changes
    // nothing.
    if (end != value && *end == '\0') field = static_cast<int32_t>(v);
}

void ProfileSection::Switch(const char* key, bool& field) {
    char value[16];
    GetPrivateProfileStringA(section_, key, "", value, sizeof value, file_);
    for (const char* on : {"ON", "1", "YES", "TRUE"})
        if (lstrcmpiA(value, on) == 0) field = true;
    for (const char* off : {"OFF", "0", "NO", "FALSE"})
        if (lstrcmpiA(value, off) == 0) field = false;
}

void ProfileSection::WordOf(const char* key, const char* const* words, size_t n, int32_t& field) {
    char value[64];
    GetPrivateProfileStringA(section_, key, "", value, sizeof value, file_);
    // The field receives the matching word's index, case ignored.
    for (size_t i = 0; i < n; ++i)
        if (lstrcmpiA(value, words[i]) == 0) field = static_cast<int32_t>(i);
}

void ProfileSection::PutText(const char* key, const char* value) {
    // A failure keeps ok_ false, yet later keys are still written.
    ok_ &= WritePrivateProfileStringA(section_, key, value, file_) != 0;
}

void ProfileSection::PutNumber(const char* key, int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    PutText(key, text);
}
