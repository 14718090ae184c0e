// The module's export table as a host binds it, read from the loaded DLL's
// own export directory: every decorated name under its ordinal, nothing else.
// The table below is this test's own; it must not follow the build's .def.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace {

struct Export {
    const char* name;
    WORD ordinal;
};

// Hosts and the dialog templates bind these names and numbers.
const Export kExports[] = {
    {"_AbortDlgProc@16", 1},
    {"_ChangedSettingsDlgProc@16", 3},
    {"_MainDlgProc@16", 5},
    {"_SCN_CloseScanServices@0", 6},
    {"_SCN_GetCurrentScanVersion@4", 7},
    {"_SCN_GetInitialParamaters@0", 8},
    {"_SCN_GetScanParameter@8", 9},
    {"_SCN_OnScan@12", 10},
    {"_SCN_OpenScanServices@12", 11},
    {"_SCN_SetInitialParamaters@4", 12},
    {"_SCN_SetScanParameter@8", 13},
    {"_SCN_Yield@4", 14},
    {"_ScanOptionsDlgProc@16", 16},
    {"_SetupOptionsDlgProc@16", 17},
    {"_SaveAsDlgProc@16", 20},
    {"_BrowseDlgProc@16", 21},
    {"_ExecWaitProc@16", 22},
    {"_cbEnumProc@8", 23},
};

// What the export directory of a loaded image holds.
struct ExportTable {
    // Becomes true only after the whole table is read; until then why names the check that failed,
    // and the maps may be partly filled.
    bool ok = false;
    std::string why;
    std::string dllName;
    std::map<std::string, WORD> ordinalOf;  // every name
    std::map<WORD, DWORD> addressOf;        // every ordinal with an entry (RVA)
    // RVAs of the export directory, with the end exclusive.
    DWORD directoryStart = 0, directoryEnd = 0;
};

// Walks the headers of the mapped image instead of asking the loader, because GetProcAddress can
// confirm a known name but cannot list unexpected ones. Names are copied into strings, so the
// result does not point into the module.
ExportTable ReadExports(HMODULE module) {
    ExportTable t;
    // A module handle is the address where the image is mapped, so adding an RVA to it gives a
    // readable pointer.
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) {
        t.why = "no MZ header";
        return t;
    }
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    // The 64-bit optional header has a different layout, so the data directory may be read through
    // this type only after the magic matches.
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        t.why = "no 32-bit PE header";
        return t;
    }
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.VirtualAddress == 0 || entry.Size < sizeof(IMAGE_EXPORT_DIRECTORY)) {
        t.why = "no export directory";
        return t;
    }
    t.directoryStart = entry.VirtualAddress;
    t.directoryEnd = entry.VirtualAddress + entry.Size;
    const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    t.dllName = reinterpret_cast<const char*>(base + dir->Name);
    const auto* functions = reinterpret_cast<const DWORD*>(base + dir->AddressOfFunctions);
    const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
    const auto* nameIndexes = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
    // A zero slot is a gap in the ordinals, not an export. Slots count from Base: with Base 1,
    // slot 1 is ordinal 2, which kExports does not use.
    for (DWORD i = 0; i < dir->NumberOfFunctions; ++i)
        if (functions[i] != 0) t.addressOf[static_cast<WORD>(dir->Base + i)] = functions[i];
    // The name and index arrays run in parallel. The index is a slot in the function table without
    // Base added, so with Base 1 a stored 5 means ordinal 6.
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
        if (nameIndexes[i] >= dir->NumberOfFunctions) {
            t.why = "name " + std::to_string(i) + " points past the function table";
            return t;
        }
        t.ordinalOf[reinterpret_cast<const char*>(base + names[i])] = static_cast<WORD>(dir->Base + nameIndexes[i]);
    }
    t.ok = true;
    return t;
}

// Loads the DLL and reads its table anew for each test. A failed load or read is fatal in SetUp,
// so the test bodies can rely on both members.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        // The suite runs beside the DLL, where the loader looks first.
        module_ = LoadLibraryA("mivora20.dll");
        ASSERT_NE(module_, nullptr) << "LoadLibrary failed, error " << GetLastError();
        table_ = ReadExports(module_);
        ASSERT_TRUE(table_.ok) << table_.why;
    }
    void TearDown() override {
        // GoogleTest also calls TearDown after a fatal failure in SetUp, when the handle may still
        // be null.
        if (module_) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
    ExportTable table_;
};

// Checks each expected export twice, in the parsed table and through the loader. The fatal checks
// protect the iterators used after them, so the first missing name or ordinal ends the test.
TEST_F(Exports, EveryDecoratedNameHasItsOrdinal) {
    EXPECT_STRCASEEQ(table_.dllName.c_str(), "mivora20.dll");
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        auto named = table_.ordinalOf.find(e.name);
        ASSERT_NE(named, table_.ordinalOf.end()) << "not exported by name";
        EXPECT_EQ(named->second, e.ordinal);
        auto code = table_.addressOf.find(e.ordinal);
        ASSERT_NE(code, table_.addressOf.end()) << "no entry under the ordinal";
        // An address inside the export directory would be a forwarder.
        EXPECT_TRUE(code->second < table_.directoryStart || code->second >= table_.directoryEnd);
        FARPROC byName = GetProcAddress(module_, e.name);
        EXPECT_NE(byName, nullptr);
        // MAKEINTRESOURCEA puts the ordinal where the name pointer goes, which makes the loader
        // look up by number. Name and number must lead to the same function.
        EXPECT_EQ(byName, GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal)));
    }
}

// Compares in the other direction, from the DLL back to kExports, to catch exports that the list
// does not have.
TEST_F(Exports, NothingElseIsExported) {
    std::set<std::string> names;
    std::set<WORD> ordinals;
    std::set<DWORD> addresses;
    for (const Export& e : kExports) {
        names.insert(e.name);
        ordinals.insert(e.ordinal);
        auto code = table_.addressOf.find(e.ordinal);
        // An ordinal without an entry adds no address, so the address count below also falls short
        // when one is missing.
        if (code != table_.addressOf.end()) addresses.insert(code->second);
    }
    // No undecorated twin, no name of the runtime library, no unnamed entry.
    for (const auto& named : table_.ordinalOf) EXPECT_EQ(names.count(named.first), 1u) << named.first;
    for (const auto& entry : table_.addressOf) EXPECT_EQ(ordinals.count(entry.first), 1u) << "ordinal " << entry.first;
    // The loop above showed that each exported name is expected; equal sizes then prove that none
    // is missing.
    EXPECT_EQ(table_.ordinalOf.size(), names.size());
    // The set merges equal addresses: if two of the 18 exports led to one function, it would hold
    // 17.
    EXPECT_EQ(addresses.size(), names.size()) << "two exports share one address";
    // Lookup by name is exact, so a decorated export does not answer to these spellings, which
    // lack the leading underscore, the @ suffix or both.
    for (const char* plain : {"SCN_OnScan", "MainDlgProc", "cbEnumProc", "SCN_OnScan@12", "_SCN_OnScan"})
        EXPECT_EQ(GetProcAddress(module_, plain), nullptr) << plain;
}

}  // namespace
