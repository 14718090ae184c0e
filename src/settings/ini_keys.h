// The keys of section [Scan]: each with its field of the settings record, its
// kind and its default. The loader reads them in this order; the savers write
// the ones they name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "abi/scan_settings.h"

enum class IniKind {
    Number,    // a decimal number
    Switch,    // "ON" (any case) or anything else for off
    Text,      // at most width characters
    Rotation,  // a number of degrees, 0 to 270 in steps of 90
};

struct IniKey {
    const char* key;
    IniKind kind;
    size_t offset;        // of the field in ScanSettings
    size_t bytes;         // of the field
    int32_t number;       // default of a number, rotation or switch
    const char* text;     // default of a text; null: see extensionOf
    size_t extensionOf;   // for a text without a default: the offset of the format
                          // number whose extension in the format list is the default;
                          // 0: the module's directory
    size_t width;         // characters a text takes at most; 0: what its field holds
};

extern const IniKey kIniKeys[];
extern const size_t kIniKeyCount;

// The row of key; null when the table has none.
const IniKey* FindIniKey(const char* key);

constexpr char kIniSection[] = "Scan";
