/* What every header of the binary contract uses: they compile as C (C11) and
   as C++, with the same layout checks in both. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ABI_STATIC_ASSERT(condition, text) static_assert(condition, text)
#define ABI_CONSTANT(type, name, value) constexpr type name = value;
#define ABI_TEXT(name, value) constexpr char name[] = value;
#define ABI_RECORD_NAME(name)
#define ABI_BEGIN extern "C" {
#define ABI_END }
#else
#define ABI_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
/* An enumerator: a constant expression in C, where a const object is not. */
#define ABI_CONSTANT(type, name, value) enum { name = (value) };
#define ABI_TEXT(name, value) static const char name[] = value;
/* C names a record by its tag only after this. */
#define ABI_RECORD_NAME(name) typedef struct name name;
#define ABI_BEGIN
#define ABI_END
#endif
