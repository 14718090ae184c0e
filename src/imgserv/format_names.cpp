/*
 * Turns a format name as the host words it into a numeric code by comparing it, ignoring case,
 * first with one fixed name and then with each string the host loads for an identifier in the
 * table.
 */
#include "format_names.h"

#include <windows.h>

#include "host/host_suite.h"

namespace {
// Host string identifier and format code of each host format name.
const int16_t kHostFormatNames[][2] = {
    {289, 1},  {290, 49}, {308, 8},  {309, 26}, {292, 2},  {336, 10}, {300, 32}, {331, 38}, {333, 36},
    {293, 3},  {326, 24}, {324, 22}, {294, 11}, {295, 12}, {320, 20}, {321, 34}, {299, 33}, {332, 39},
    {334, 37}, {296, 13}, {327, 25}, {325, 23}, {297, 14}, {298, 15}, {322, 21}, {323, 35}, {302, 4},
    {303, 5},  {304, 6},  {305, 50}, {307, 7},  {347, 9},  {337, 16}, {306, 17}, {311, 28}, {314, 44},
    {312, 29}, {313, 45}, {310, 18}, {329, 31}, {330, 40}, {301, 41}, {316, 19}, {317, 46}, {318, 47},
    {335, 42}, {315, 43}, {319, 27}, {338, 48}, {328, 30}, {0, 0},
};
}  // namespace

int32_t FormatCodeOfName(const char* name) {
    if (lstrcmpiA(name, "TIFF LSB - RAW (DISK)") == 0) return -2;
    for (const auto& pair : kHostFormatNames) {
        if (pair[0] == 0) break;
        char text[1024] = "";
        const char* loaded = MSG_LoadString(pair[0], text, sizeof text);
        // A string that does not load is passed over, and the first match wins, so 0 means no name
        // matched.
        if (loaded && lstrcmpiA(loaded, name) == 0) return pair[1];
    }
    return 0;
}
