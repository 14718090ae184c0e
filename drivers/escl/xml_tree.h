// XML replies as a tree of elements by local name, read with the platform's
// XmlLite (loaded at run time: there is no import library for it), so that
// the namespace prefixes a device uses do not matter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace escl {

struct XmlElement {
    std::string name;  // local name, no prefix
    std::string text;  // the element's own text, trimmed
    std::vector<XmlElement> children;

    // The first child of that name, null when none.
    const XmlElement* Child(const char* local) const;
    // The first element of that name at any depth below, null when none.
    const XmlElement* Find(const char* local) const;
    // Every element of that name at any depth below, in document order.
    void FindAll(const char* local, std::vector<const XmlElement*>* out) const;
    // The text of Find(local), "" when none.
    std::string TextOf(const char* local) const;
};

// False with why for a document that is not well-formed, too deep or too large
// (DTDs are refused).
bool ParseXml(const uint8_t* data, size_t size, XmlElement* root, std::string* why);

}  // namespace escl
