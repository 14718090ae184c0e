/*
 * Builds a tree of elements from an XML document by pulling nodes from XmlLite one at a time.
 * ParseXml keeps a stack of the open elements: a start tag adds a child to the innermost one, text
 * is appended to it, and an end tag trims its text and pops it. The lookups then walk the finished
 * tree depth first. The pointers they return lead into the tree itself, so they hold only while it
 * is neither changed nor destroyed.
 */
#include "xml_tree.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <cstring>

#include "com_ptr.h"

namespace escl {
namespace {

// Bounding the depth also bounds the recursion of Find, FindAll and the tree's destruction. An
// element that would be the 65th level is refused.
constexpr size_t kMaxDepth = 64;
constexpr size_t kMaxElements = 100000;
// {7279FC81-709D-4095-B63D-69FE4B0D9030}
const IID kIidXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

typedef HRESULT(WINAPI* CreateXmlReaderProc)(REFIID, void**, IMalloc*);

// The static is set on the first call only, so a failed load is remembered as null too and is not
// tried again.
CreateXmlReaderProc ReaderFactory() {
    // Loaded once and kept: the process holds it as long as the driver.
    static CreateXmlReaderProc proc = [] {
        HMODULE dll = LoadLibraryA("xmllite.dll");
        return dll ? reinterpret_cast<CreateXmlReaderProc>(
                         reinterpret_cast<void (*)()>(GetProcAddress(dll, "CreateXmlReader")))
                   : nullptr;
    }();
    return proc;
}

// The first call measures and the second converts. The length is passed explicitly, so no
// terminator is counted in the result.
std::string Utf8(const wchar_t* text, UINT n) {
    if (!text || n == 0) return std::string();
    int k = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(k > 0 ? k : 0), '\0');
    if (k > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), &out[0], k, nullptr, nullptr);
    return out;
}

void Trim(std::string* s) {
    size_t a = s->find_first_not_of(" \t\r\n");
    if (a == std::string::npos) {
        s->clear();
        return;
    }
    size_t b = s->find_last_not_of(" \t\r\n");
    *s = s->substr(a, b - a + 1);
}

}  // namespace

const XmlElement* XmlElement::Child(const char* local) const {
    for (const XmlElement& c : children)
        if (c.name == local) return &c;
    return nullptr;
}

// A match below an earlier child wins over a later direct child. If a parent holds `a` with an `x`
// inside, then another `x`, Find("x") gives the inner one and Child("x") the direct one.
const XmlElement* XmlElement::Find(const char* local) const {
    for (const XmlElement& c : children) {
        if (c.name == local) return &c;
        if (const XmlElement* below = c.Find(local)) return below;
    }
    return nullptr;
}

// Matches are searched as well, so nested elements of the same name are all listed, outer first.
// `out` is appended to, not cleared.
void XmlElement::FindAll(const char* local, std::vector<const XmlElement*>* out) const {
    for (const XmlElement& c : children) {
        if (c.name == local) out->push_back(&c);
        c.FindAll(local, out);
    }
}

std::string XmlElement::TextOf(const char* local) const {
    const XmlElement* e = Find(local);
    return e ? e->text : std::string();
}

// After a false return `root` may hold the part of the tree built so far.
bool ParseXml(const uint8_t* data, size_t size, XmlElement* root, std::string* why) {
    *root = XmlElement{};
    CreateXmlReaderProc create = ReaderFactory();
    if (!create) {
        *why = "the platform's XML reader (xmllite.dll) is not there";
        return false;
    }
    ComPtr<IStream> stream;
    stream.p = SHCreateMemStream(data, static_cast<UINT>(size));
    ComPtr<IXmlReader> reader;
    if (!stream.p || FAILED(create(kIidXmlReader, reinterpret_cast<void**>(&reader.p), nullptr)) || !reader.p) {
        *why = "the platform's XML reader could not be started";
        return false;
    }
    reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(reader.p->SetInput(stream.p))) {
        *why = "the platform's XML reader took no input";
        return false;
    }
    // The open elements, innermost last; the document's root is built in `root`.
    std::vector<XmlElement*> open;
    size_t elements = 0;
    bool haveRoot = false;
    XmlNodeType type;
    HRESULT hr;
    // Read gives S_FALSE at the end of the input and an error code for malformed XML; the check
    // after the loop tells them apart.
    while ((hr = reader.p->Read(&type)) == S_OK) {
        switch (type) {
            case XmlNodeType_Element: {
                const wchar_t* name = nullptr;
                UINT n = 0;
                reader.p->GetLocalName(&name, &n);
                if (++elements > kMaxElements || open.size() >= kMaxDepth) {
                    *why = "the XML is nested too deep or holds too many elements";
                    return false;
                }
                XmlElement* e;
                if (open.empty()) {
                    if (haveRoot) {
                        *why = "the XML has two roots";
                        return false;
                    }
                    haveRoot = true;
                    e = root;
                } else {
                    // Growing this vector may move the elements in it, but those are closed
                    // siblings. The pointers in `open` are to ancestors, whose own vectors are not
                    // touched, so they stay valid.
                    open.back()->children.emplace_back();
                    e = &open.back()->children.back();
                }
                e->name = Utf8(name, n);
                // XmlLite reports no end node for an empty element. Pushed, it would stay open and
                // take the following siblings as its children.
                if (!reader.p->IsEmptyElement()) open.push_back(e);
                break;
            }
            case XmlNodeType_EndElement:
                if (!open.empty()) {
                    // Trimming waits for the end tag because text can arrive in several pieces,
                    // around child elements or CDATA, and the spaces between the pieces must
                    // survive.
                    Trim(&open.back()->text);
                    open.pop_back();
                }
                break;
            case XmlNodeType_Text:
            case XmlNodeType_CDATA:
                if (!open.empty()) {
                    const wchar_t* value = nullptr;
                    UINT n = 0;
                    reader.p->GetValue(&value, &n);
                    open.back()->text += Utf8(value, n);
                }
                break;
            default: break;
        }
    }
    if (FAILED(hr) || !haveRoot || !open.empty()) {
        *why = "the XML is not well-formed";
        return false;
    }
    return true;
}

}  // namespace escl
