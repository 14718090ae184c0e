#include "ini_keys.h"

#include <cstring>

namespace {
// Expands to two arguments, offset and size, which fill the offset and bytes parameters of the
// builders below. The size of a text field includes its terminator.
#define FIELD(name) offsetof(ScanSettings, name), sizeof ScanSettings::name
constexpr IniKey Number(const char* key, size_t offset, size_t bytes, int32_t def) {
    return {key, IniKind::Number, offset, bytes, def, nullptr, 0, 0};
}
constexpr IniKey Rotation(const char* key, size_t offset, size_t bytes) {
    return {key, IniKind::Rotation, offset, bytes, 0, nullptr, 0, 0};
}
constexpr IniKey Switch(const char* key, size_t offset, size_t bytes, bool def) {
    return {key, IniKind::Switch, offset, bytes, def ? 1 : 0, nullptr, 0, 0};
}
// A width of 0 lets the field decide: the loader then takes bytes - 1 characters.
constexpr IniKey Text(const char* key, size_t offset, size_t bytes, const char* def, size_t width = 0) {
    return {key, IniKind::Text, offset, bytes, 0, def, 0, width};
}
// A text whose default is known only when loading.
constexpr IniKey FoundText(const char* key, size_t offset, size_t bytes, size_t extensionOf) {
    return {key, IniKind::Text, offset, bytes, 0, nullptr, extensionOf, 0};
}

const char kDefaultBilevelList[] =
    "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
    "25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, "
    "47, 48, 49";
const char kDefaultGrayscaleList[] = "6, 7, 20, 21, 32, 33, 34, 35, 36, 37, 38, 39";
}  // namespace

// BilevelFormat must stay above BilevelSaveExt, and GrayscaleFormat above GrayscaleSaveExt. An
// extensionOf of 0 means the module's directory, so a format number at offset 0 of the record
// could not be named by these rows.
const IniKey kIniKeys[] = {
    Number("X", FIELD(X), 0),
    Number("Y", FIELD(Y), 0),
    FoundText("SavePath", FIELD(SavePath), 0),
    Number("BilevelFormat", FIELD(BilevelFormat), 1),
    Number("GrayscaleFormat", FIELD(GrayscaleFormat), 32),
    Text("BilevelFormatList", FIELD(BilevelFormatList), kDefaultBilevelList),
    Text("GrayscaleFormatList", FIELD(GrayscaleFormatList), kDefaultGrayscaleList),
    FoundText("BilevelSaveExt", FIELD(BilevelSaveExt), offsetof(ScanSettings, BilevelFormat)),
    FoundText("GrayscaleSaveExt", FIELD(GrayscaleSaveExt), offsetof(ScanSettings, GrayscaleFormat)),
    Rotation("RasterRotation", FIELD(RasterRotation)),
    Rotation("DataRotation", FIELD(DataRotation)),
    Switch("Mirror", FIELD(Mirror), false),
    Switch("Invert", FIELD(Invert), false),
    Switch("AutoName", FIELD(AutoName), true),
    // A name field holds 8 characters.
    Text("FileName", FIELD(FileName), "SCAN0000", 8),
    Text("FileTemplate", FIELD(FileTemplate), "SCAN####"),
    Text("TemplateValues", FIELD(TemplateValues), "0000"),
    Text("MultipageSaveExt", FIELD(MultipageSaveExt), "DAS"),
    Switch("AutoViewRemote", FIELD(AutoViewRemote), false),
    Switch("BatchScan", FIELD(BatchScan), false),
    Switch("Multipage", FIELD(Multipage), false),
    Switch("AutoDespeckle", FIELD(AutoDespeckle), false),
    Switch("AutoDeskew", FIELD(AutoDeskew), false),
    Switch("Review", FIELD(Review), true),
    Switch("AutoAccept", FIELD(AutoAccept), true),
    Text("ImagePath", FIELD(ImagePath), "C:\\MIVORA\\MIVORA.EXE"),
    Switch("ImageRun", FIELD(ImageRun), false),
    Switch("ImageTerminate", FIELD(ImageTerminate), false),
    Switch("ImageIgnore", FIELD(ImageIgnore), false),
    Text("ScannerType", FIELD(ScannerType), ""),
    Number("DialogTemplate", FIELD(DialogTemplate), 1),
    Text("LogFile", FIELD(LogFile), ""),
    Text("LogTypes", FIELD(LogTypes), ""),
    Switch("Debug", FIELD(Debug), false),
};
// Computed here because the header declares the array without a bound, so other sources cannot
// take its size.
const size_t kIniKeyCount = sizeof kIniKeys / sizeof kIniKeys[0];

const IniKey* FindIniKey(const char* key) {
    for (const IniKey& k : kIniKeys)
        if (strcmp(k.key, key) == 0) return &k;
    return nullptr;
}
