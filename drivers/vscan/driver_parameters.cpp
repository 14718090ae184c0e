#include "driver_parameters.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver_controls.h"
#include "driver_dialogs.h"
#include "driver_settings.h"
#include "feeder.h"
#include "page_delivery.h"
#include "support/copy_text.h"

namespace {

// Indexed by the kDeliver... values, so the order must stay memory, blocks, file: a set stores the
// position of the matching word as the setting.
const char* const kDeliveryWords[] = {"MEMORY", "BLOCKS", "FILE"};

// The caller's buffer must have room for kParameterTextBytes, because that limit is passed on
// whatever the real size is. A null buffer counts as not handled.
int32_t Answer(char* out, const char* text) {
    if (!out) return kParamNotHandled;
    CopyTextN(out, kParameterTextBytes, text);
    return kParamHandled;
}

int32_t AnswerNumber(char* out, int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return Answer(out, text);
}

// ON, OFF or TOGGLE against the current state; false for any other word.
bool SwitchValue(const char* value, bool current, bool* out) {
    if (!value) return false;
    if (lstrcmpiA(value, "ON") == 0)
        *out = true;
    else if (lstrcmpiA(value, "OFF") == 0)
        *out = false;
    else if (lstrcmpiA(value, "TOGGLE") == 0)
        *out = !current;
    else
        return false;
    return true;
}

// Reads base 10 and ignores whatever follows the digits: "300 dpi" gives 300. Null or text without
// a leading number gives false and leaves *out alone. Range checks are left to the caller.
bool ParseNumber(const char* value, int32_t* out) {
    if (!value) return false;
    char* end = nullptr;
    long v = strtol(value, &end, 10);
    if (end == value) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The dialog is refreshed second, so that it runs when the stored values have already been brought
// into range.
void Store(const VirtualSettings& s) {
    ApplySettings(s);
    RefreshScanDialog();
}

// The identifiers of scan dialog controls, answered from the settings.
int32_t GetControlParameter(int32_t id, char* out) {
    const VirtualSettings& s = Settings();
    for (const ListControl& c : kListControls) {
        if (id == c.Param) return Answer(out, ChoiceText(c.List, ChoiceIndex(c.List, s), s));
        // The identifier raised by kItemListOffset asks for all items in one line; for the
        // resolutions of the flatbed that is "75 dpi,100 dpi,150 dpi,200 dpi,300 dpi".
        if (id == c.Param + kItemListOffset) {
            std::string items;
            for (int i = 0; i < ChoiceCount(c.List, s); ++i)
                items += (i ? "," : "") + std::string(ChoiceText(c.List, i, s));
            return Answer(out, items.c_str());
        }
    }
    for (const NumberControl& c : kNumberControls)
        if (id == c.Param) return AnswerNumber(out, s.*c.Field);
    for (const CheckControl& c : kCheckControls)
        if (id == c.Param) return Answer(out, s.*c.Field ? "ON" : "OFF");
    if (id == kParamThresholdMode) return Answer(out, s.Adaptive ? "ADAPTIVE AREA" : "MANUAL");
    return kParamNotHandled;
}

int32_t SetControlParameter(int32_t id, const char* value) {
    VirtualSettings s = Settings();
    for (const ListControl& c : kListControls) {
        if (id != c.Param) continue;
        // The start of an item's text is enough, and the first match wins: among the page sizes
        // "A4" finds A4, but "A" finds Auto.
        int index = FindChoice(c.List, value, s);
        if (index < 0) return kParamNotHandled;
        SelectChoice(c.List, index, s);
        Store(s);
        return kParamHandled;
    }
    for (const NumberControl& c : kNumberControls) {
        if (id != c.Param) continue;
        int32_t v;
        if (!ParseNumber(value, &v)) return kParamNotHandled;
        // A number outside the limits is moved to the nearer one and still counts as handled; only
        // text without a number is refused.
        s.*c.Field = v < c.Min ? c.Min : v > c.Max ? c.Max : v;
        Store(s);
        return kParamHandled;
    }
    for (const CheckControl& c : kCheckControls) {
        if (id != c.Param) continue;
        // The current state is passed by value, so TOGGLE can write its result into the same
        // field.
        if (!SwitchValue(value, s.*c.Field, &(s.*c.Field))) return kParamNotHandled;
        Store(s);
        return kParamHandled;
    }
    if (id == kParamThresholdMode && value) {
        if (lstrcmpiA(value, "MANUAL") == 0)
            s.Adaptive = false;
        else if (lstrcmpiA(value, "ADAPTIVE AREA") == 0)
            s.Adaptive = true;
        else
            return kParamNotHandled;
        Store(s);
        return kParamHandled;
    }
    return kParamNotHandled;
}

}  // namespace

int32_t GetDriverParameter(int32_t id, char* out) {
    const VirtualSettings& s = Settings();
    switch (id) {
        case kParamScannerName: return Answer(out, ScannerName(s.Scanner));
        case kParamPageFolder: return Answer(out, s.PageFolder);
        case kParamDelivery: return Answer(out, kDeliveryWords[s.Delivery]);
        case kParamSheetsLeft: return AnswerNumber(out, SheetsLeft(s));
        case kParamOnline: return Answer(out, s.Online ? "ON" : "OFF");
        case kParamBlankSheetsSkipped: return AnswerNumber(out, BlankSheetsSkipped());
    }
    return ScanDialogWindow() ? kParamNotHandled : GetControlParameter(id, out);
}

int32_t SetDriverParameter(int32_t id, const char* value) {
    VirtualSettings s = Settings();
    switch (id) {
        case kParamScannerName: {
            int index = FindChoice(Choice::Scanner, value, s);
            if (index < 0) return kParamNotHandled;
            SelectChoice(Choice::Scanner, index, s);
            Store(s);
            return kParamHandled;
        }
        case kParamPageFolder:
            if (!value || !CopyText(s.PageFolder, value)) return kParamNotHandled;  // never a cut path
            Store(s);
            return kParamHandled;
        case kParamDelivery:
            // Unlike the list items, a delivery word must match in full, though in either case.
            for (int i = 0; i < 3; ++i) {
                if (value && lstrcmpiA(value, kDeliveryWords[i]) == 0) {
                    s.Delivery = i;
                    Store(s);
                    return kParamHandled;
                }
            }
            return kParamNotHandled;
        case kParamOnline:
            if (!SwitchValue(value, s.Online, &s.Online)) return kParamNotHandled;
            Store(s);
            return kParamHandled;
    }
    return ScanDialogWindow() ? kParamNotHandled : SetControlParameter(id, value);
}
