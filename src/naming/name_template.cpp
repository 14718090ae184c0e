/*
 * Checks file names against templates, builds a name from a template and wildcard values, pulls
 * those values back out and steps a name up or down by one. Only the part that FilePartOf returns
 * is compared or changed by a step. Template characters are classified through WildcardIndex,
 * whose 0, 1 and 2 select the digit, letter and either-kind cases. Checking lower-cases the
 * caller's buffers and stepping upper-cases them, so callers must expect their text to change. A
 * forward step also refreshes TemplateValues in the settings; a backward step does not.
 */
#include "name_template.h"

#include <windows.h>

#include <cstring>

#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/path_text.h"
#include "support/string_ids.h"

namespace {
// ASCII is the same in every ANSI code page: only other characters ask the platform.
bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsLetter(char c) { return IsAscii(c) ? IsAsciiLetter(c) : IsCharAlphaA(c) != FALSE; }
bool IsLetterOrDigit(char c) {
    return IsAscii(c) ? IsAsciiLetter(c) || (c >= '0' && c <= '9') : IsCharAlphaNumericA(c) != FALSE;
}
bool IsDigitChar(char c) { return IsLetterOrDigit(c) && !IsLetter(c); }

// One non-ASCII character sends the whole text to the platform, which converts it in place; pure
// ASCII is shifted here by the distance between the two cases.
void ChangeCase(char* text, bool upper) {
    for (char* p = text; *p; ++p)
        if (!IsAscii(*p)) {
            upper ? CharUpperA(text) : CharLowerA(text);
            return;
        }
    char from = upper ? 'a' : 'A';
    for (char* p = text; *p; ++p)
        if (*p >= from && *p <= from + 25) *p = static_cast<char>(*p - from + (upper ? 'A' : 'a'));
}

// Index of c among "#@&", or -1 for a literal.
int WildcardIndex(char c) {
    const char* wild = LoadMessageString(IDS_TEMPLATE_WILDCARDS);
    // strchr also finds the terminator, so a zero c is turned away first; otherwise it would count
    // as a wildcard.
    const char* at = c ? strchr(wild, c) : nullptr;
    return at ? static_cast<int>(at - wild) : -1;
}

bool PositionFits(char t, char n) {
    switch (WildcardIndex(t)) {
        case 0: return IsDigitChar(n);
        case 1: return IsLetter(n);
        case 2: return IsLetterOrDigit(n);
        default: return t == n;
    }
}

// 0 match, else the message that tells why not.
unsigned Mismatch(char* name, char* tmpl) {
    // With both texts in one case, literals compare without regard to case: template "AB#" accepts
    // "ab7".
    ChangeCase(name, false);
    ChangeCase(tmpl, false);
    const char* n = FilePartOf(name);
    const char* t = FilePartOf(tmpl);
    if (strlen(n) != strlen(t)) return IDS_TEMPLATE_LENGTH;
    if (!*n) return IDS_TEMPLATE_NO_MATCH;
    for (size_t i = 0; t[i]; ++i)
        if (!PositionFits(t[i], n[i])) return IDS_TEMPLATE_POSITION;
    return 0;
}

bool CheckIfAutoName(char* name, char* tmpl, Failure& why) {
    return !Settings().AutoName || CheckNameAgainstTemplate(name, tmpl, why);
}

// Both to upper case; false (why: message 81) when the name parts differ in length.
bool UpperSameLength(char* name, char* tmpl, char** n, const char** t, Failure& why) {
    ChangeCase(name, true);
    ChangeCase(tmpl, true);
    *n = FilePartOf(name);
    *t = FilePartOf(tmpl);
    if (strlen(*n) == strlen(*t)) return true;
    why = MakeFailure(FailureCode::Refused, IDS_TEMPLATE_LENGTH, *n, *t);
    return false;
}
}  // namespace

int CheckNameAgainstTemplate(char* name, char* tmpl, Failure& why) {
    unsigned text = Mismatch(name, tmpl);
    if (!text) return 1;
    why = MakeFailure(FailureCode::Refused, text, FilePartOf(name), FilePartOf(tmpl));
    return 0;
}

int NameMatchesTemplate(char* name, char* tmpl) {
    unsigned why = Mismatch(name, tmpl);
    // Two empty name parts match here.
    return why == 0 || (why == IDS_TEMPLATE_NO_MATCH && !*FilePartOf(tmpl));
}

int CountTemplateWildcards(const char* tmpl) {
    int count = 0;
    for (const char* p = FilePartOf(tmpl); *p; ++p)
        if (WildcardIndex(*p) >= 0) ++count;
    return count;
}

// Values are right-aligned on the wildcards, and the leftmost ones left without a value take the
// fill for their kind. For "AB###" and "7", defaults is 2, so two fills come before the 7. Surplus
// values at the end go unused. The result has no folder and is cut to outBytes - 1 characters.
int BuildNameFromTemplate(char* out, size_t outBytes, const char* tmpl, const char* values) {
    char fills[4];
    CopyText(fills, LoadMessageString(IDS_TEMPLATE_FILLS));
    const char* t = FilePartOf(tmpl);
    int wildcards = CountTemplateWildcards(tmpl);
    int given = static_cast<int>(strlen(values));
    int defaults = wildcards > given ? wildcards - given : 0;
    size_t used = 0;
    for (int seen = 0; *t && used + 1 < outBytes; ++t) {
        int w = WildcardIndex(*t);
        char c = *t;
        if (w >= 0) {
            c = seen < defaults ? fills[w] : values[seen - defaults];
            ++seen;
        }
        out[used++] = c;
    }
    if (outBytes) out[used] = '\0';
    return 1;
}

// Name "ab12" under "ab##" gives "12". With AutoName off nothing was compared, so the loop ends
// with the shorter of the two texts.
int ExtractTemplateValues(char* name, char* tmpl, char* out, size_t outBytes, Failure& why) {
    if (!CheckIfAutoName(name, tmpl, why)) return 0;
    const char* n = FilePartOf(name);
    const char* t = FilePartOf(tmpl);
    size_t nameLen = strlen(n), used = 0;
    for (size_t i = 0; t[i] && i < nameLen && used + 1 < outBytes; ++i)
        if (WildcardIndex(t[i]) >= 0) out[used++] = n[i];
    if (outBytes) out[used] = '\0';
    return 1;
}

// Works leftwards from the last character and goes on only while a wildcard wraps: "A9" under "@#"
// becomes "B0". "99" under "##" wraps at every position, so the step fails.
int StepNameForward(char* name, char* tmpl, Failure& why) {
    if (!CheckIfAutoName(name, tmpl, why)) return 0;
    char* n;
    const char* t;
    // The wrap tests below compare with capital letters, while the check above leaves lower case
    // when AutoName is on. This call also tests the lengths when AutoName is off, which keeps n[i]
    // inside the name.
    if (!UpperSameLength(name, tmpl, &n, &t, why)) return 0;
    char before[kPathBytes];
    CopyText(before, n);
    for (size_t i = strlen(t); i-- > 0;) {
        char& c = n[i];
        bool carry = false;
        switch (WildcardIndex(t[i])) {
            case 0: carry = c == '9'; c = carry ? '0' : static_cast<char>(c + 1); break;
            case 1: carry = c == 'Z'; c = carry ? 'A' : static_cast<char>(c + 1); break;
            case 2:
                // This wildcard runs from A to Z and then 0 to 9: Z moves on to 0 without a carry,
                // and only 9 wraps.
                if (c == 'Z') c = '0';
                else if (c == '9') { c = 'A'; carry = true; }
                else c = static_cast<char>(c + 1);
                break;
            default: break;  // a literal ends the step; a carry that reaches it is dropped
        }
        if (!carry) {
            ScanSettings& s = Settings();
            // The step kept every wildcard's kind, so the name still matches.
            return ExtractTemplateValues(name, tmpl, s.TemplateValues, sizeof s.TemplateValues, why);
        }
    }
    // A step that fails leaves the name as it was.
    CopyTextN(n, strlen(before) + 1, before);
    why = MakeFailure(FailureCode::Refused, IDS_TEMPLATE_POSITION, n, t);
    return 0;
}

// A position that wraps continues the loop to its left neighbour; the first one that does not wrap
// ends the step. "B0" under "@#" becomes "A9", and since a borrow passes over literals, "B-0"
// under "@-#" becomes "A-9".
int StepNameBackward(char* name, char* tmpl, Failure& why) {
    if (!CheckIfAutoName(name, tmpl, why)) return 0;
    char* n;
    const char* t;
    if (!UpperSameLength(name, tmpl, &n, &t, why)) return 0;
    for (size_t i = strlen(t); i-- > 0;) {
        char& c = n[i];
        switch (WildcardIndex(t[i])) {
            case 0: if (c == '0') { c = '9'; continue; } c = static_cast<char>(c - 1); return 1;
            case 1: if (c == 'A') { c = 'Z'; continue; } c = static_cast<char>(c - 1); return 1;
            case 2:
                if (c == 'A') { c = '9'; continue; }
                c = c == '0' ? 'Z' : static_cast<char>(c - 1);
                return 1;
            default: continue;  // literals are skipped
        }
    }
    return 1;  // wrapped to the highest value
}
