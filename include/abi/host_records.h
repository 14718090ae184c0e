// Records the module hands to the host libraries or reads from them.
#pragma once
#include "contract.h"

#pragma pack(push, 1)
// How the host libraries name a file: the name part, a 16-bit zero, the directory.
ABI_RECORD_NAME(FileSpecification)
struct FileSpecification {
    char Name[257];
    uint16_t Reserved;
    char Directory[260];
};
#pragma pack(pop)
ABI_STATIC_ASSERT(sizeof(FileSpecification) == 519, "FileSpecification layout");
ABI_STATIC_ASSERT(offsetof(FileSpecification, Reserved) == 257, "FileSpecification layout");
ABI_STATIC_ASSERT(offsetof(FileSpecification, Directory) == 259, "FileSpecification layout");

// The record CFG_GetFileName hands out: a directory, then the file name.
ABI_CONSTANT(size_t, kCfgDirectoryBytes, 259)

// Offsets in the host's defaults record (CFG_GetDefaults) and its format nodes.
ABI_CONSTANT(size_t, kDefaultsCurrentFormat, 524)
ABI_CONSTANT(size_t, kDefaultsFirstNode, 746)
ABI_CONSTANT(size_t, kNodeName, 0)
ABI_CONSTANT(size_t, kNodeExtension, 41)
ABI_CONSTANT(size_t, kNodeCode, 45)
ABI_CONSTANT(size_t, kNodeNext, 49)
