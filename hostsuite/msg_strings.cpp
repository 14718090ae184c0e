// MSG_: the host's string table. The raster format names (identifiers 289 to 347) of
// the formats this host writes are their names in host_formats.h; the others read
// "Host Format <code>", the code being the host's number for that format.
#include "host_formats.h"
#include "host_suite.h"
#include "msg_strings.h"
#include "suite_util.h"

namespace {

struct HostString {
    int Id;
    const char* Text;
};

const HostString kHostStrings[] = {
    {290, "Host Format 49"},
    {293, "Host Format 3"},
    {294, "Host Format 11"},
    {295, "Host Format 12"},
    {296, "Host Format 13"},
    {297, "Host Format 14"},
    {298, "Host Format 15"},
    {299, "Host Format 33"},
    {301, "Host Format 41"},
    {302, "Host Format 4"},
    {303, "Host Format 5"},
    {304, "Host Format 6"},
    {305, "Host Format 50"},
    {306, "Host Format 17"},
    {307, "Host Format 7"},
    {308, "Host Format 8"},
    {309, "Host Format 26"},
    {310, "Host Format 18"},
    {311, "Host Format 28"},
    {312, "Host Format 29"},
    {313, "Host Format 45"},
    {314, "Host Format 44"},
    {315, "Host Format 43"},
    {316, "Host Format 19"},
    {317, "Host Format 46"},
    {318, "Host Format 47"},
    {319, "Host Format 27"},
    {320, "Host Format 20"},
    {321, "Host Format 34"},
    {322, "Host Format 21"},
    {323, "Host Format 35"},
    {324, "Host Format 22"},
    {325, "Host Format 23"},
    {326, "Host Format 24"},
    {327, "Host Format 25"},
    {328, "Host Format 30"},
    {329, "Host Format 31"},
    {330, "Host Format 40"},
    {331, "Host Format 38"},
    {332, "Host Format 39"},
    {333, "Host Format 36"},
    {334, "Host Format 37"},
    {335, "Host Format 42"},
    {336, "Host Format 10"},
    {337, "Host Format 16"},
    {338, "Host Format 48"},
    {347, "Host Format 9"},
};

// Set by the host program while no module runs; read on the module's thread.
volatile long g_ownTexts;

}  // namespace

void SetOwnStringTexts(int own) { InterlockedExchange(&g_ownTexts, own ? 1 : 0); }

extern "C" {

// Copies the text for id, cut to size - 1 characters; an unknown id gives an empty text.
// Returns the buffer, or null when there is no room for even the terminator. With
// HST_SetOwnStringTexts(1) it returns the host's own text and writes nothing.
char* WINAPI MSG_LoadString(int id, char* buffer, int size) {
    if (!buffer || size <= 0) return nullptr;
    const char* text = "";
    if (const hostsuite::HostFormatInfo* format = hostsuite::HostFormatOfString(id)) text = format->Name;
    for (const HostString& entry : kHostStrings) {
        if (entry.Id == id) {
            text = entry.Text;
            break;
        }
    }
    if (g_ownTexts) return const_cast<char*>(text);
    hostsuite::CopyTextN(buffer, static_cast<size_t>(size), text);
    return buffer;
}

}  // extern "C"
