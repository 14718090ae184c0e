// Records the module hands to the host libraries or reads from them.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// How the host libraries name a file: the name part, a 16-bit zero, the directory.
struct FileSpecification {
    char Name[257];
    uint16_t Reserved;
    char Directory[260];
};
#pragma pack(pop)
static_assert(sizeof(FileSpecification) == 519, "FileSpecification layout");
static_assert(offsetof(FileSpecification, Reserved) == 257, "FileSpecification layout");
static_assert(offsetof(FileSpecification, Directory) == 259, "FileSpecification layout");

// The record CFG_GetFileName hands out: a directory, then the file name.
constexpr size_t kCfgDirectoryBytes = 259;

// Offsets in the host's defaults record (CFG_GetDefaults) and its format nodes.
constexpr size_t kDefaultsCurrentFormat = 524;
constexpr size_t kDefaultsFirstNode = 746;
constexpr size_t kNodeName = 0;
constexpr size_t kNodeExtension = 41;
constexpr size_t kNodeCode = 45;
constexpr size_t kNodeNext = 49;
