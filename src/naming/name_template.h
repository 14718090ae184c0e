// File name templates: "#" a digit, "@" a letter, "&" a letter or digit,
// anything else a literal; names advance like an odometer.
#pragma once
#include <cstddef>

// Both lower-case the buffers in place; the first reports a mismatch.
int CheckNameAgainstTemplate(char* name, char* tmpl);
int NameMatchesTemplate(char* name, char* tmpl);
int CountTemplateWildcards(const char* tmpl);
int BuildNameFromTemplate(char* out, size_t outBytes, const char* tmpl, const char* values);
template <size_t N>
int BuildNameFromTemplate(char (&out)[N], const char* tmpl, const char* values) {
    return BuildNameFromTemplate(out, N, tmpl, values);
}
int ExtractTemplateValues(char* name, char* tmpl, char* out, size_t outBytes);
int StepNameForward(char* name, char* tmpl);
int StepNameBackward(char* name, char* tmpl);
