// Where the host contract leaves a choice, every suite built on the stand-in host
// runs twice: with the choices a reset suite makes, and, with MIVORA_HOST_READING
// set to "other", with the other reading of each choice that leaves outcomes alone
// (the host fixtures also give the system path its trailing backslash then, and
// let the test driver return 0 from the entries whose result is not used).
#pragma once
#include <windows.h>

#include <cstring>

#include "host_control.h"

namespace testsupport {

inline bool OtherHostReading() {
    char value[16];
    DWORD n = GetEnvironmentVariableA("MIVORA_HOST_READING", value, sizeof value);
    return n > 0 && n < sizeof value && strcmp(value, "other") == 0;
}

// Call after HST_Reset.
inline void ApplyHostReading() {
    if (!OtherHostReading()) return;
    HST_SetConfigResult(0);
    HST_SetOwnStringTexts(1);
    HST_SetFailedOpenHandle(0);
    HST_SetSplitKeepsSeparator(1);
    HST_SetAppendKept(HST_KeptLeft);
}

}  // namespace testsupport
