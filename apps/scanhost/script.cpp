/*
 * Turns script text into a list of steps, and reads that text from a file or standard input.
 * ParseScript cuts the text into lines and hands each one that is neither blank nor a comment to
 * ParseLine, which takes the verb off the front and then the operands that verb allows. What is
 * left of the line becomes the step's text or is refused as surplus. Nothing is run here: the
 * first bad line ends the parse, and the steps before it stay in the vector.
 */
#include "script.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "abi/sanenet_parameter_ids.h"

namespace {
const struct {
    const char* name;
    int id;
} kButtonNames[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                    {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO}};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A trailing '\r' goes too, so lines that end in CR LF parse like those that end in LF.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Splits off the first word of `rest`.
std::string NextWord(std::string* rest) {
    // Both the word and the new rest come out trimmed, so callers can test rest.empty() alone to
    // learn whether anything follows.
    std::string s = Trim(*rest);
    size_t end = 0;
    while (end < s.size() && !IsBlank(s[end])) ++end;
    std::string word = s.substr(0, end);
    *rest = Trim(s.substr(end));
    return word;
}

// Takes off one outer pair and knows no escapes: "a "b"" gives a "b". The size test keeps a lone
// quote from counting as both ends.
std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool ParseNumber(const std::string& word, long low, long high, long* out) {
    // strtol turns an empty word into 0 with *end at the terminator, so without this test a bare
    // "wait" would pass as "wait 0".
    if (word.empty()) return false;
    char* end = nullptr;
    long v = strtol(word.c_str(), &end, 10);
    if (*end || v < low || v > high) return false;
    *out = v;
    return true;
}

// Names are tried first, in any case, then numbers from 1 to 65535: "Yes" and "6" both give IDYES,
// and 0 is refused.
bool ParseButton(const std::string& word, int* out) {
    for (const auto& b : kButtonNames) {
        if (_stricmp(word.c_str(), b.name) == 0) {
            *out = b.id;
            return true;
        }
    }
    long v = 0;
    if (!ParseNumber(word, 1, 0xFFFF, &v)) return false;
    *out = static_cast<int>(v);
    return true;
}

// One line into `step`; false with the reason in *why.
bool ParseLine(std::string rest, Step* step, std::string* why) {
    std::string verb = NextWord(&rest);
    long v = 0;
    // Takes the next word off `rest`, so whatever the caller reads afterwards starts behind the
    // number.
    auto needId = [&](long low, long high) {
        std::string w = NextWord(&rest);
        if (!ParseNumber(w, low, high, &v)) {
            *why = "'" + verb + "' needs a number, not '" + w + "'";
            return false;
        }
        step->id = static_cast<int>(v);
        return true;
    };
    auto noMore = [&]() {
        if (rest.empty()) return true;
        *why = "unexpected '" + rest + "' after '" + verb + "'";
        return false;
    };
    auto optionalText = [&]() {
        // Noted before the quotes come off: param get 5 "" expects an empty value, while param get
        // 5 accepts whatever comes back.
        step->hasText = !rest.empty();
        step->text = Unquote(rest);
        return true;
    };

    // Verbs must match in lower case, unlike button names and on/off.
    if (verb == "open") { step->verb = Verb::Open; return noMore(); }
    if (verb == "close") { step->verb = Verb::Close; return noMore(); }
    if (verb == "version") { step->verb = Verb::Version; return noMore(); }
    if (verb == "quit") { step->verb = Verb::Quit; return noMore(); }
    if (verb == "hold") { step->verb = Verb::Hold; return noMore(); }
    if (verb == "release") { step->verb = Verb::Release; return noMore(); }
    if (verb == "expect-closed") { step->verb = Verb::ExpectClosed; return noMore(); }
    if (verb == "expect-window") { step->verb = Verb::ExpectWindow; return optionalText(); }
    if (verb == "expect-modal") { step->verb = Verb::ExpectModal; return optionalText(); }
    if (verb == "echo") { step->verb = Verb::Echo; step->text = Unquote(rest); return true; }
    // A 16-bit control number may be written signed or unsigned: -1 and 65535 have the same low
    // word.
    if (verb == "click") { step->verb = Verb::Click; return needId(-32768, 0xFFFF) && noMore(); }
    if (verb == "set") {
        step->verb = Verb::Set;
        if (!needId(-32768, 0xFFFF)) return false;
        // No text is allowed here and empties the control.
        step->text = Unquote(rest);
        return true;
    }
    if (verb == "select") {
        step->verb = Verb::Select;
        if (!needId(-32768, 0xFFFF)) return false;
        step->text = Unquote(rest);
        if (!step->text.empty()) return true;
        *why = "'select' needs the text of an item";
        return false;
    }
    if (verb == "check") {
        step->verb = Verb::Check;
        if (!needId(-32768, 0xFFFF)) return false;
        std::string state = NextWord(&rest);
        if (_stricmp(state.c_str(), "on") == 0) step->on = true;
        else if (_stricmp(state.c_str(), "off") == 0) step->on = false;
        else { *why = "'check' needs on or off, not '" + state + "'"; return false; }
        return noMore();
    }
    if (verb == "param") {
        std::string what = NextWord(&rest);
        if (what == "set") {
            step->verb = Verb::ParamSet;
            // long and int are equally wide on Windows, so the cast in needId keeps the whole
            // value.
            if (!needId(LONG_MIN, LONG_MAX)) return false;
            step->text = Unquote(rest);
            // The report shows the line: a password in it is not shown.
            if (step->id == kParamPassword) step->source = "param set " + std::to_string(step->id) + " ***";
            return true;
        }
        if (what == "get") {
            step->verb = Verb::ParamGet;
            if (!needId(LONG_MIN, LONG_MAX)) return false;
            return optionalText();
        }
        *why = "'param' needs set or get, not '" + what + "'";
        return false;
    }
    if (verb == "answer") {
        step->verb = Verb::Answer;
        std::string w = NextWord(&rest);
        if (!ParseButton(w, &step->id)) {
            *why = "'answer' needs a button number or ok, cancel, yes, no, abort, retry, ignore; not '" + w + "'";
            return false;
        }
        return noMore();
    }
    if (verb == "wait") {
        step->verb = Verb::Wait;
        std::string w = NextWord(&rest);
        // From 0 to one hour, 3600000 ms.
        if (!ParseNumber(w, 0, 3600 * 1000, &v)) {
            *why = "'wait' needs milliseconds, not '" + w + "'";
            return false;
        }
        step->ms = static_cast<DWORD>(v);
        return noMore();
    }
    if (verb == "wait-idle") {
        step->verb = Verb::WaitIdle;
        return noMore();
    }
    if (verb == "wait-file") {
        step->verb = Verb::WaitFile;
        // The path is the whole rest of the line, so blanks inside it need no quotes.
        step->text = Unquote(rest);
        if (!step->text.empty()) return true;
        *why = "'wait-file' needs a file name";
        return false;
    }
    *why = "unknown step '" + verb + "'";
    return false;
}
}  // namespace

bool ParseScript(const std::string& text, std::vector<Step>* steps, std::string* error) {
    steps->clear();
    int line = 0;
    size_t at = 0;
    // With "open\nquit" (9 characters) `at` goes 0, 5, 10 and the loop ends. Text that ends in a
    // newline gives one more, empty line, which is skipped.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string raw = Trim(text.substr(at, end - at));
        at = end + 1;
        // Counted before blank lines and comments are skipped, so reported numbers match the file.
        ++line;
        // An indented # also starts a comment, but one behind a step does not: "open # x" is an
        // error.
        if (raw.empty() || raw[0] == '#') continue;
        Step step;
        step.line = line;
        // Must come before ParseLine, which replaces it for a password.
        step.source = raw;
        std::string why;
        if (!ParseLine(raw, &step, &why)) {
            *error = "line " + std::to_string(line) + ": " + why;
            return false;
        }
        steps->push_back(step);
    }
    return true;
}

bool ReadScriptText(const char* path, std::string* text) {
    text->clear();
    bool fromStdin = strcmp(path, "-") == 0;
    FILE* f = fromStdin ? stdin : fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and has to be
    // asked before fclose. An empty file is a success with empty text.
    bool ok = !ferror(f);
    if (!fromStdin) fclose(f);
    return ok;
}
