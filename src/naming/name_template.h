// File name templates: "#" a digit, "@" a letter, "&" a letter or digit,
// anything else a literal; names advance like an odometer.
#pragma once
#include <cstddef>

// A bare name goes into SavePath; an extension is added when the name has none.
void CompleteFilePath(const char* name, char* out, size_t outBytes, const char* extension);
template <size_t N>
void CompleteFilePath(const char* name, char (&out)[N], const char* extension) {
    CompleteFilePath(name, out, N, extension);
}
// The same, for a name that must reach the disk whole: one that does not fit
// out is refused with message 92 naming it in full, and out is left alone.
bool CompleteWholePath(const char* name, char* out, size_t outBytes, const char* extension);
template <size_t N>
bool CompleteWholePath(const char* name, char (&out)[N], const char* extension) {
    return CompleteWholePath(name, out, N, extension);
}

// A FileName longer than a name field's 8 characters is refused with message 92
// and the whole name; true when it fits.
bool FileNameFitsField();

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
