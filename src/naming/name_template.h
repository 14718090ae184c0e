// File name templates: "#" a digit, "@" a letter, "&" a letter or digit,
// anything else a literal; names advance like an odometer.
#pragma once
#include <cstddef>

#include "support/failure.h"

// Both lower-case the buffers in place; the first says why they do not match.
int CheckNameAgainstTemplate(char* name, char* tmpl, Failure& why);
int NameMatchesTemplate(char* name, char* tmpl);
int CountTemplateWildcards(const char* tmpl);
int BuildNameFromTemplate(char* out, size_t outBytes, const char* tmpl, const char* values);
template <size_t N>
int BuildNameFromTemplate(char (&out)[N], const char* tmpl, const char* values) {
    return BuildNameFromTemplate(out, N, tmpl, values);
}
// With AutoName on, 0 (why) when the name does not match its template.
int ExtractTemplateValues(char* name, char* tmpl, char* out, size_t outBytes, Failure& why);
// 0 (why) when the name does not match, or a step would leave the template.
int StepNameForward(char* name, char* tmpl, Failure& why);
int StepNameBackward(char* name, char* tmpl, Failure& why);
