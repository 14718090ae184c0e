// Movable global-memory blocks, kept locked so their address is stable.
#pragma once
#include <cstddef>

void* AllocBlock(size_t bytes);
// Null when freed; otherwise the address it was given.
void* FreeBlock(void* block);
void* ResizeBlock(void* block, size_t bytes);
size_t BlockSize(const void* block);
void* GrowBlock(void* block, size_t extra);

int CompareLeading(const char* a, const char* b, size_t n);
