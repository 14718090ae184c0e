// A text field of a record the module hands over, which need not be
// terminated, as a terminated copy.
#pragma once
#include <cstddef>
#include <cstring>

template <size_t N>
void FieldText(char (&dst)[N], const char (&field)[N]) {
    size_t n = strnlen(field, N - 1);
    memcpy(dst, field, n);
    dst[n] = '\0';
}
