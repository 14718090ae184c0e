// SEL_: the host's system services: its system directory and decimal conversion.
#include <climits>
#include <cstdint>

#include "host_suite.h"
#include "sel_system.h"
#include "suite_util.h"

namespace {
SRWLOCK g_pathLock = SRWLOCK_INIT;
char g_systemPath[MAX_PATH];
}  // namespace

void SetSystemPathText(const char* path) {
    hostsuite::SrwGuard guard(g_pathLock);
    hostsuite::CopyText(g_systemPath, path);
}

extern "C" {

// The text stays valid until the next HST_SetSystemPath or HST_Reset.
const char* WINAPI SEL_GetSystemPath(void) {
    return g_systemPath;
}

// Leading blanks, an optional sign, then decimal digits up to the first other character;
// no digits give 0 and values beyond the int range are held at its ends.
int WINAPI SEL_OS_atoi(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (value <= static_cast<int64_t>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // extern "C"
