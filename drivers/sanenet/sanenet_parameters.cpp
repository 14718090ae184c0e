/*
 * Answers the driver's own parameters by number. An option set by name goes to the device first
 * and, once taken, into the settings' option list, so later page requests can set it again.
 * Reading an option's value takes two calls: a set of kParamOptionValue selects the name, and a
 * get then returns its value.
 */
#include "sanenet_parameters.h"

#include <string>

#include "sane_protocol.h"
#include "sanenet_settings.h"
#include "scanner_session.h"
#include "support/copy_text.h"

namespace {
// Touched only on the host's user-interface thread, so no lock.
std::string g_selected;

// The pair replaces one of the same name in the settings' option list.
bool Remember(const std::string& name, const std::string& value) {
    NetSettings s = NetConfig();
    std::string list = s.Options, out;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string pair = list.substr(at, end - at);
        // The "=" is part of the comparison, so a name that only begins another does not match.
        // With "a=1;b=2" stored, setting a to 3 gives "b=2;a=3".
        if (!pair.empty() && pair.compare(0, name.size() + 1, name + "=") != 0) out += (out.empty() ? "" : ";") + pair;
        at = end + 1;
    }
    out += (out.empty() ? "" : ";") + name + "=" + value;
    // A list that does not fit leaves the settings as they were.
    if (!CopyText(s.Options, out.c_str())) return false;
    ApplyNetSettings(s);
    return true;
}

}  // namespace

int32_t GetDriverParameter(int32_t id, char* out) {
    if (!out) return kParamNotHandled;
    std::string text;
    switch (id) {
        case kParamDeviceOption: text = LastReadBack(); break;
        case kParamOptionValue:
            if (g_selected.empty() || GetOptionText(g_selected.c_str(), &text) != sane::kGood) return kParamNotHandled;
            break;
        case kParamBlankSheetsSkipped: text = std::to_string(BlankSheetsSkipped()); break;
        default: return kParamNotHandled;
    }
    CopyTextN(out, kParameterTextBytes, text.c_str());
    return kParamHandled;
}

int32_t SetDriverParameter(int32_t id, const char* value) {
    if (!value) return kParamNotHandled;
    std::string v = value;
    switch (id) {
        case kParamDeviceOption: {
            size_t eq = v.find('=');
            // ";" separates pairs in the stored list, so a value holding one would be split there.
            if (eq == std::string::npos || eq == 0 || v.find(';') != std::string::npos) return kParamNotHandled;
            std::string name = v.substr(0, eq), text = v.substr(eq + 1), taken;
            if (SetOptionText(name.c_str(), text.c_str(), &taken) != sane::kGood) return kParamNotHandled;
            return Remember(name, text) ? kParamHandled : kParamNotHandled;
        }
        case kParamOptionValue:
            // The option list is loaded when the device opens, so a missing name gets a second
            // look after EnsureDevice.
            if (v.empty() || !FindOption(v.c_str())) {
                std::string why;
                if (!EnsureDevice(&why) || !FindOption(v.c_str())) return kParamNotHandled;
            }
            g_selected = v;
            return kParamHandled;
        case kParamPassword: return SetPassword(value) ? kParamHandled : kParamNotHandled;
    }
    return kParamNotHandled;
}
