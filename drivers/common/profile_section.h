// One section of an INI file, read and written key by key through the
// private-profile API, with the value forms the drivers' settings use.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

class ProfileSection {
public:
    ProfileSection(const char* file, const char* section) : file_(file), section_(section) {}

    // Absent, empty or too long values leave the field as it is.
    void Text(const char* key, char* out, size_t n);
    void Number(const char* key, int32_t& field);
    void Switch(const char* key, bool& field);  // ON/OFF, 1/0, YES/NO, TRUE/FALSE
    // The index of the word the value names, ignoring case.
    template <size_t N>
    void Word(const char* key, const char* const (&words)[N], int32_t& field) {
        WordOf(key, words, N, field);
    }

    void PutText(const char* key, const char* value);  // null removes the key
    void PutNumber(const char* key, int32_t value);
    void PutSwitch(const char* key, bool value) { PutText(key, value ? "ON" : "OFF"); }
    // Test keys are written only while they differ from their default, so an
    // operator's file keeps none of them.
    void PutTestText(const char* key, const char* value) { PutText(key, *value ? value : nullptr); }
    bool Ok() const { return ok_; }

private:
    void WordOf(const char* key, const char* const* words, size_t n, int32_t& field);

    const char* file_;
    const char* section_;
    bool ok_ = true;
};
