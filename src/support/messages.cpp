/*
 * Keeps the instance, owner window, caption and scan dialog shared by the message code, and turns
 * string ids into formatted text. A TextRef goes through ResolveText, which loads an id by way of
 * LoadMessageString, and FormatMessageText then puts in the arguments. Loaded texts stay in a
 * table searched by id and instance; once it is full, a ring of eight buffers takes the rest. This
 * state has no lock.
 */
#include "messages.h"

#include "support/copy_text.h"
#include "support/dialog_item.h"
#include "string_ids.h"

namespace {
HINSTANCE g_stringInstance;
HWND g_owner;
TextRef g_caption = StringId(IDS_MESSAGE_CAPTION);
HWND g_scanDialog;

// Each text is loaded once and stays valid for the process: room for every text of
// the string table (about 150), so no page loads one again.
struct LoadedText {
    HINSTANCE instance;
    unsigned id;
    char text[kMessageBytes];
};
LoadedText g_loaded[256];
size_t g_loadedCount;

// Texts beyond those stay valid until eight further loads.
char g_ring[8][kMessageBytes];
unsigned g_ringIndex;

// wvsprintf writes up to 1024 characters and takes no size.
constexpr size_t kWvsprintfBytes = 1025;
}  // namespace

void SetMessageContext(HINSTANCE instance, HWND owner, TextRef caption) {
    // A null or zero argument keeps the value set before, so a caller can change one of the three
    // alone.
    if (instance) g_stringInstance = instance;
    if (owner) g_owner = owner;
    if (caption) g_caption = caption;
}

HINSTANCE MessageInstance() {
    // Without an instance set, the owner window's own is taken and kept.
    if (!g_stringInstance) {
        HWND owner = MessageOwner();
        if (owner) g_stringInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    }
    return g_stringInstance;
}

TextRef MessageCaption() { return g_caption; }

HWND MessageOwner() {
    if (!g_owner) g_owner = GetActiveWindow();
    return g_owner;
}

void SetScanDialogWindow(HWND dialog) { g_scanDialog = dialog; }
HWND ScanDialogWindow() { return g_scanDialog; }

const char* LoadMessageString(unsigned id) {
    HINSTANCE instance = MessageInstance();
    id &= 0xFFFF;
    for (size_t i = 0; i < g_loadedCount; ++i)
        if (g_loaded[i].id == id && g_loaded[i].instance == instance) return g_loaded[i].text;
    bool keep = g_loadedCount < sizeof g_loaded / sizeof g_loaded[0];
    // A kept text is loaded straight into the next free slot, which counts as used only after the
    // load succeeds.
    char* buffer = keep ? g_loaded[g_loadedCount].text : g_ring[g_ringIndex = (g_ringIndex + 1) % 8];
    if (LoadStringA(instance, id, buffer, kMessageBytes) <= 0) {
        // Not kept: a later load may find it.
        static const char kNone[kMessageBytes] = "";
        return kNone;
    }
    if (keep) {
        g_loaded[g_loadedCount].instance = instance;
        g_loaded[g_loadedCount++].id = id;
    }
    return buffer;
}

const char* ResolveText(TextRef ref) {
    if (IsStringId(ref)) return LoadMessageString(static_cast<unsigned>(reinterpret_cast<uintptr_t>(ref)));
    return ref;
}

void FormatMessageText(char* out, TextRef format, va_list args) {
    char pattern[kMessageBytes];
    // The format is copied first, which also cuts it to 255 characters.
    CopyText(pattern, ResolveText(format));
    char wide[kWvsprintfBytes];
    if (wvsprintfA(wide, pattern, args) < 0) wide[0] = '\0';
    wide[kWvsprintfBytes - 1] = '\0';
    CopyTextN(out, kMessageBytes, wide);
}

void FormatText(char (&out)[kMessageBytes], TextRef format, ...) {
    va_list args;
    va_start(args, format);
    FormatMessageText(out, format, args);
    va_end(args);
}

LONG CentreWindow(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    MoveWindow(window, x, y, w, h, TRUE);
    return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
}

// Returns whether the control was enabled before the call, so a caller can put that state back; a
// missing control also gives FALSE.
BOOL EnableControl(HWND dialog, int controlId, int enable) {
    HWND control = DialogItem(dialog, controlId & 0xFFFF);
    if (!control) return FALSE;
    BOOL wasEnabled = (GetWindowLongA(control, GWL_STYLE) & WS_DISABLED) == 0;
    bool want = (enable & 0xFFFF) != 0;
    if (wasEnabled && want) return TRUE;
    EnableWindow(control, want);
    return wasEnabled;
}
