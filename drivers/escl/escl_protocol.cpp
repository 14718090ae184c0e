#include "escl_protocol.h"

#include <windows.h>

#include <cstdlib>

#include "escl_settings.h"

namespace escl {
namespace {

void ReadInput(const XmlElement* caps, InputCaps* in) {
    if (!caps) return;
    in->present = true;
    in->maxWidth = atoi(caps->TextOf("MaxWidth").c_str());
    in->maxHeight = atoi(caps->TextOf("MaxHeight").c_str());
    std::vector<const XmlElement*> found;
    caps->FindAll("ColorMode", &found);
    for (const XmlElement* e : found)
        if (!e->text.empty()) in->colorModes.push_back(e->text);
    found.clear();
    caps->FindAll("DocumentFormatExt", &found);
    caps->FindAll("DocumentFormat", &found);
    for (const XmlElement* e : found) {
        bool known = false;
        for (const std::string& f : in->formats) known |= lstrcmpiA(f.c_str(), e->text.c_str()) == 0;
        if (!known && !e->text.empty()) in->formats.push_back(e->text);
    }
    found.clear();
    caps->FindAll("DiscreteResolution", &found);
    for (const XmlElement* e : found) {
        int32_t x = atoi(e->TextOf("XResolution").c_str()), y = atoi(e->TextOf("YResolution").c_str());
        bool known = false;
        for (int32_t r : in->resolutions) known |= r == x;
        // Pages of equal resolution both ways only: the module keeps one.
        if (x > 0 && x == y && !known) in->resolutions.push_back(x);
    }
    if (in->resolutions.empty()) {
        if (const XmlElement* range = caps->Find("XResolutionRange")) {
            int32_t lo = atoi(range->TextOf("Min").c_str()), hi = atoi(range->TextOf("Max").c_str());
            for (int32_t v : {75, 100, 150, 200, 300, 400, 600, 1200})
                if (v >= lo && v <= hi) in->resolutions.push_back(v);
        }
    }
}

bool HasText(const std::vector<std::string>& list, const char* text) {
    for (const std::string& s : list)
        if (lstrcmpiA(s.c_str(), text) == 0) return true;
    return false;
}

}  // namespace

bool Capabilities::HasMode(const InputCaps& in, const char* mode) const { return HasText(in.colorModes, mode); }

bool ParseCapabilities(const XmlElement& root, Capabilities* caps, std::string* why) {
    *caps = Capabilities{};
    if (root.name != "ScannerCapabilities") {
        *why = "the answer is no ScannerCapabilities document (its root is " + root.name + ")";
        return false;
    }
    caps->makeAndModel = root.TextOf("MakeAndModel");
    if (const XmlElement* platen = root.Find("Platen")) ReadInput(platen->Find("PlatenInputCaps"), &caps->platen);
    if (const XmlElement* adf = root.Find("Adf")) {
        ReadInput(adf->Find("AdfSimplexInputCaps"), &caps->feeder);
        ReadInput(adf->Find("AdfDuplexInputCaps"), &caps->duplex);
        // Some devices name duplex as an option of the one-sided input only.
        if (!caps->duplex.present && caps->feeder.present) {
            std::vector<const XmlElement*> options;
            adf->FindAll("AdfOption", &options);
            for (const XmlElement* o : options)
                if (o->text == "Duplex") {
                    caps->duplex = caps->feeder;
                }
        }
    }
    if (!caps->platen.present && !caps->feeder.present) {
        *why = "the device names neither a platen nor a feeder";
        return false;
    }
    return true;
}

bool ParseStatus(const XmlElement& root, ScannerState* status) {
    *status = ScannerState{};
    if (root.name != "ScannerStatus") return false;
    status->state = root.TextOf("State");
    status->adfState = root.TextOf("AdfState");
    return true;
}

std::string ScanSettingsXml(const JobRequest& job) {
    std::string res = std::to_string(job.resolution);
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<scan:ScanSettings xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\" "
                    "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\">"
                    "<pwg:Version>2.0</pwg:Version><scan:Intent>Document</scan:Intent>"
                    "<pwg:ScanRegions><pwg:ScanRegion>"
                    "<pwg:ContentRegionUnits>escl:ThreeHundredthsOfInches</pwg:ContentRegionUnits>"
                    "<pwg:XOffset>0</pwg:XOffset><pwg:YOffset>0</pwg:YOffset>"
                    "<pwg:Width>" + std::to_string(job.width) + "</pwg:Width>"
                    "<pwg:Height>" + std::to_string(job.height) + "</pwg:Height>"
                    "</pwg:ScanRegion></pwg:ScanRegions>"
                    "<pwg:InputSource>" + std::string(job.feeder ? "Feeder" : "Platen") + "</pwg:InputSource>";
    if (job.feeder) x += std::string("<scan:Duplex>") + (job.duplex ? "true" : "false") + "</scan:Duplex>";
    x += "<scan:ColorMode>" + job.colorMode + "</scan:ColorMode>"
         "<scan:XResolution>" + res + "</scan:XResolution><scan:YResolution>" + res + "</scan:YResolution>"
         "<pwg:DocumentFormat>" + job.format + "</pwg:DocumentFormat>"
         "<scan:DocumentFormatExt>" + job.format + "</scan:DocumentFormatExt>"
         "</scan:ScanSettings>\n";
    return x;
}

const InputCaps* InputFor(const Capabilities& caps, int32_t source) {
    const InputCaps* in = source == kSourceDuplex ? &caps.duplex : source == kSourceFeeder ? &caps.feeder : &caps.platen;
    return in->present ? in : nullptr;
}

std::string PickFormat(const InputCaps& in) {
    for (const char* f : {"image/png", "image/jpeg", "image/tiff"})
        if (HasText(in.formats, f)) return f;
    return "";
}

int32_t PickResolution(const InputCaps& in, int32_t wanted) {
    int32_t best = wanted;
    long bestGap = -1;
    for (int32_t r : in.resolutions) {
        long gap = labs(static_cast<long>(r) - wanted);
        if (bestGap < 0 || gap < bestGap) {
            best = r;
            bestGap = gap;
        }
    }
    return best;
}

std::string FormatList(const InputCaps& in) {
    std::string out;
    for (const std::string& f : in.formats) out += (out.empty() ? "" : ", ") + f;
    return out.empty() ? "no format at all" : out;
}

}  // namespace escl
