// Conversions and multipage appends through the host imaging libraries.
#pragma once
#include <cstdint>

#include "host/host_suite.h"

// A host file record for a full path.
void MakeFileSpecification(const char* path, FileSpecification* fileSpec);
int ConvertToExternalFormat(const char* path, int32_t code, int32_t rotation, int32_t mirror, int32_t invert);
int AppendToMultipageFile(const char* pageFile, const char* multipageFile);
