// File name templates: matching, building, extracting and stepping names,
// and completing a bare name into a full path.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "dialogs/auto_name.h"
#include "dialogs/failure_report.h"
#include "naming/name_template.h"
#include "naming/path_completion.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/messages.h"
#include "support/string_ids.h"
#include "temp_files.h"

using testsupport::DialogAnswerer;
using testsupport::TestWindow;
using testsupport::TempDir;
using testsupport::FlushProfileCache;

namespace {

const char kNoMatch[] = "Filename does not match template.";

std::string LengthMessage(const char* name, const char* tmpl) {
    return std::string("Length of filename (") + name + ") does not match template (" + tmpl + ")";
}
std::string PositionMessage(const char* name, const char* tmpl) {
    return std::string("Filename (") + name + ") does not match template (" + tmpl + ")";
}

// A writable name and template, as the callers hold them.
struct Pair {
    char name[129];
    char tmpl[129];
    Pair(const char* n, const char* t) {
        CopyText(name, n);
        CopyText(tmpl, t);
    }
};

class NameTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&Settings(), 0, sizeof(ScanSettings));
        CopyText(Settings().TemplateValues, "KEEP");
        // Boxes need a live owner; the module keeps the last one it was given.
        SetMessageContext(nullptr, owner_.Handle(), StringId(IDS_MESSAGE_CAPTION));
    }

    TestWindow owner_{"Host"};
    // The naming functions tell no one: a box would fail the test. Whoever asked
    // tells the reason they return.
    DialogAnswerer boxes_;
    Failure why_;
};

// A name refused by its template, and what the user is told of it.
void ExpectRefused(const Failure& why, const std::string& told) {
    EXPECT_EQ(static_cast<int>(why.code), static_cast<int>(FailureCode::Refused));
    char text[kMessageBytes];
    FormatFailure(text, why);
    EXPECT_EQ(text, told);
}

// ---- CompleteFilePath ----

TEST_F(NameTemplate, CompleteFilePathPutsABareNameIntoSavePath) {
    struct Case { const char* savePath; const char* name; const char* ext; const char* full; } cases[] = {
        {"C:\\SCANS", "SCAN0001", "TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\SCANS", "D:\\OUT\\PAGE.MIL", "TIF", "D:\\OUT\\PAGE.MIL"},
        {"C:\\SCANS\\", "SCAN0001", "TIF", "C:\\SCANS\\SCAN0001.TIF"},
        {"C:\\", "PAGE", "TIF", "C:\\PAGE.TIF"},
        {"C:\\SCANS", "PAGE.MIL", "TIF", "C:\\SCANS\\PAGE.MIL"},   // keeps its own extension
        {"C:\\SCANS", "SCAN0001", "", "C:\\SCANS\\SCAN0001."},     // an empty one leaves the dot
        {"C:\\SCANS", "SCAN0001", nullptr, "C:\\SCANS\\SCAN0001"},
        {"C:\\SCANS", "D:\\OUT\\PAGE", "TIF", "D:\\OUT\\PAGE.TIF"},
        {"C:\\SCANS", "D:\\DIR.X\\PAGE", "MIL", "D:\\DIR.X\\PAGE.MIL"},  // a dot in a directory is no extension
        {"C:\\SCANS.OLD", "PAGE", "TIF", "C:\\SCANS.OLD\\PAGE.TIF"},
        {"C:\\SCANS", "\\PAGE", "TIF", "\\PAGE.TIF"},  // any backslash makes the name full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.savePath) + " + " + c.name);
        CopyText(Settings().SavePath, c.savePath);
        char out[129];
        memset(out, '#', sizeof out);
        CompleteFilePath(c.name, out, c.ext);
        EXPECT_STREQ(out, c.full);
    }
}

// ---- CheckNameAgainstTemplate, NameMatchesTemplate ----

TEST_F(NameTemplate, CheckMatchesInLowerCaseAndLowersBothBuffers) {
    struct Case { const char* name; const char* tmpl; const char* lowName; const char* lowTmpl; } cases[] = {
        {"scan0001", "SCAN####", "scan0001", "scan####"},
        {"SCAN0001", "SCAN####", "scan0001", "scan####"},
        {"C:\\DIR\\SCAN0001", "SCAN####", "c:\\dir\\scan0001", "scan####"},  // only name parts are compared
        {"AB12", "X:\\T\\@@##", "ab12", "x:\\t\\@@##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        EXPECT_EQ(CheckNameAgainstTemplate(p.name, p.tmpl, why_), 1);
        EXPECT_STREQ(p.name, c.lowName);
        EXPECT_STREQ(p.tmpl, c.lowTmpl);
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(NameTemplate, CheckSaysWhyTheNameDoesNotMatch) {
    struct Case { const char* name; const char* tmpl; std::string message; } cases[] = {
        {"SCAN001", "SCAN####", LengthMessage("scan001", "scan####")},
        {"C:\\DIR\\SCAN001", "D:\\T\\SCAN####", LengthMessage("scan001", "scan####")},
        {"", "SCAN####", LengthMessage("", "scan####")},
        {"", "", kNoMatch},
        {"C:\\DIR\\", "", kNoMatch},
        {"SCANA001", "SCAN####", PositionMessage("scana001", "scan####")},
        {"SCAN0001", "SCAN@###", PositionMessage("scan0001", "scan@###")},
        {"PAGE0001", "SCAN####", PositionMessage("page0001", "scan####")},
        {"X-", "X&", PositionMessage("x-", "x&")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        Failure why;
        EXPECT_EQ(CheckNameAgainstTemplate(p.name, p.tmpl, why), 0);
        ExpectRefused(why, c.message);
    }
}

TEST_F(NameTemplate, WildcardsAcceptTheirClassOfCharacter) {
    struct Case { const char* name; const char* tmpl; int match; } cases[] = {
        {"DOC12", "DOC##", 1}, {"DOCA2", "DOC##", 0},           // # a digit
        {"XAB", "X@@", 1},     {"X1B", "X@@", 0},                // @ a letter
        {"X9", "X&", 1},       {"XZ", "X&", 1},    {"X_", "X&", 0},  // & a letter or a digit
        {"SCAN0001", "SCAN###1", 1}, {"SCAN0002", "SCAN###1", 0},   // a literal is itself
        {"scan0001", "SCAN####", 1}, {"Scan0001", "sCAN####", 1},
        {"AB123", "@@##", 0},  {"", "#", 0},  {"A", "", 0},
        {"", "", 1},  // two empty name parts match
        {"C:\\DIR\\", "D:\\T\\", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.tmpl);
        Pair p(c.name, c.tmpl);
        EXPECT_EQ(NameMatchesTemplate(p.name, p.tmpl), c.match);
    }
    EXPECT_EQ(boxes_.Count(), 0u);  // never a message
}

TEST_F(NameTemplate, MatchWithoutMessageLowersBothBuffers) {
    Pair p("SCANX001", "SCAN####");
    EXPECT_EQ(NameMatchesTemplate(p.name, p.tmpl), 0);
    EXPECT_STREQ(p.name, "scanx001");
    EXPECT_STREQ(p.tmpl, "scan####");
}

TEST_F(NameTemplate, AccentedLettersAreLetters) {
    if (GetACP() != 1252) GTEST_SKIP() << "the accented letters below are those of code page 1252, not " << GetACP();
    Pair letter("X\xC9", "X@");
    EXPECT_EQ(CheckNameAgainstTemplate(letter.name, letter.tmpl, why_), 1);
    EXPECT_STREQ(letter.name, "x\xE9");  // lowered like any letter
    Pair either("X\xE9", "X&");
    EXPECT_EQ(NameMatchesTemplate(either.name, either.tmpl), 1);
    Pair digit("X\xE9", "X#");
    EXPECT_EQ(NameMatchesTemplate(digit.name, digit.tmpl), 0);
}

// ---- CountTemplateWildcards, BuildNameFromTemplate, ExtractTemplateValues ----

TEST_F(NameTemplate, CountsTheWildcardsOfTheNamePart) {
    struct Case { const char* tmpl; int count; } cases[] = {
        {"SCAN####", 4}, {"DOC@@", 2}, {"X&", 1}, {"#@&", 3}, {"PLAIN", 0}, {"", 0},
        {"C:\\T#\\AB#", 1}, {"D:#@", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        EXPECT_EQ(CountTemplateWildcards(c.tmpl), c.count);
    }
}

TEST_F(NameTemplate, BuildTakesValuesFromTheRightAndFillsTheRest) {
    struct Case { const char* tmpl; const char* values; const char* name; } cases[] = {
        {"SCAN####", "12", "SCAN0012"},
        {"SCAN####", "0007", "SCAN0007"},
        {"SCAN##", "1234", "SCAN12"},  // surplus values are ignored
        {"DOC@##", "B7", "DOCAB7"},    // the fill of @ is A
        {"X&&#", "", "X000"},          // the fill of & is 0
        {"@@@", "", "AAA"},
        {"#@&", "Z", "0AZ"},
        {"A#B#", "34", "A3B4"},
        {"C:\\DIR\\AB##", "5", "AB05"},  // no directory in the result
        {"PLAIN", "123", "PLAIN"},
        {"", "12", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tmpl) + " / " + c.values);
        char out[129];
        memset(out, 'X', sizeof out);
        EXPECT_EQ(BuildNameFromTemplate(out, c.tmpl, c.values), 1);
        EXPECT_STREQ(out, c.name);
    }
}

TEST_F(NameTemplate, ExtractTakesTheCharactersAtTheWildcards) {
    struct Case { const char* name; const char* tmpl; const char* values; } cases[] = {
        {"SCAN0012", "SCAN####", "0012"},
        {"DocAb7", "DOC@##", "Ab7"},  // as they stand: no case change without AutoName
        {"A3B4", "A#B#", "34"},
        {"C:\\X\\SCAN0012", "SCAN####", "0012"},
        {"SCAN0012", "D:\\T\\SCAN##@@", "0012"},
        {"ABCDEFGH", "SCAN####", "EFGH"},  // not tested against the template
        {"PLAIN", "PLAIN", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        char out[129];
        memset(out, 'X', sizeof out);
        EXPECT_EQ(ExtractTemplateValues(p.name, p.tmpl, out, sizeof out, why_), 1);
        EXPECT_STREQ(out, c.values);
        EXPECT_STREQ(p.name, c.name);
        EXPECT_STREQ(p.tmpl, c.tmpl);
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(NameTemplate, ExtractWithAutoNameTestsTheNameFirst) {
    Settings().AutoName = 1;
    Pair good("DOCA57", "DOC@##");
    char out[16] = "KEEP";
    EXPECT_EQ(ExtractTemplateValues(good.name, good.tmpl, out, sizeof out, why_), 1);
    EXPECT_STREQ(out, "a57");
    EXPECT_STREQ(good.name, "doca57");
    EXPECT_STREQ(good.tmpl, "doc@##");

    Pair bad("SCAN001", "SCAN####");
    CopyText(out, "KEEP");
    EXPECT_EQ(ExtractTemplateValues(bad.name, bad.tmpl, out, sizeof out, why_), 0);
    ExpectRefused(why_, LengthMessage("scan001", "scan####"));
    EXPECT_STREQ(out, "KEEP");
}

// ---- StepNameForward ----

TEST_F(NameTemplate, StepForwardCountsLikeAnOdometer) {
    struct Case { const char* name; const char* tmpl; const char* next; const char* values; } cases[] = {
        {"SCAN0009", "SCAN####", "SCAN0010", "0010"},
        {"SCAN0000", "SCAN####", "SCAN0001", "0001"},
        {"SCAN9999", "SCAN####", "SCAN0000", "0000"},  // the carry stops at the literal N
        {"DOCAZ", "DOC@@", "DOCBA", "BA"},
        {"DOCZZ", "DOC@@", "DOCAA", "AA"},
        {"A9", "@#", "B0", "B0"},
        // & counts A..Z, then 0..9, and carries after 9.
        {"X8", "X&", "X9", "9"},
        {"X9", "X&", "XA", "A"},
        {"XY", "X&", "XZ", "Z"},
        {"XZ", "X&", "X0", "0"},
        {"XZ9", "X&&", "X0A", "0A"},
        {"A9B9", "A#B#", "A9B0", "90"},        // a literal between wildcards takes the carry
        {"SCAN001A", "SCAN###A", "SCAN001A", "001"},  // a literal last: nothing advances
        {"scan0009", "scan####", "SCAN0010", "0010"},  // both buffers become upper case
        {"C:\\Dir\\SCAN0009", "SCAN####", "C:\\DIR\\SCAN0010", "0010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CopyText(Settings().TemplateValues, "KEEP");
        Pair p(c.name, c.tmpl);
        EXPECT_EQ(StepNameForward(p.name, p.tmpl, why_), 1);
        EXPECT_STREQ(p.name, c.next);
        std::string upper = c.tmpl;
        CharUpperA(&upper[0]);
        EXPECT_STREQ(p.tmpl, upper.c_str());
        EXPECT_STREQ(Settings().TemplateValues, c.values);
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(NameTemplate, StepForwardPastTheHighestValueFailsWithMessage82) {
    struct Case { const char* name; const char* tmpl; const char* upperTmpl; } cases[] = {
        {"99999999", "########", "########"},
        {"ZZ", "@@", "@@"},
        {"99", "&&", "&&"},
        {"z9", "@#", "@#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        Failure why;
        EXPECT_EQ(StepNameForward(p.name, p.tmpl, why), 0);
        EXPECT_STREQ(Settings().TemplateValues, "KEEP");
        EXPECT_EQ(static_cast<int>(why.code), static_cast<int>(FailureCode::Refused));
        // The name part told is the one the walk started from or ended with.
        char told[kMessageBytes];
        FormatFailure(told, why);
        const std::string text = told;
        const std::string tail = std::string(") does not match template (") + c.upperTmpl + ")";
        EXPECT_EQ(text.rfind("Filename (", 0), 0u) << text;
        EXPECT_GE(text.size(), tail.size());
        EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0) << text;
    }
}

TEST_F(NameTemplate, StepForwardOfUnequalLengthsGivesMessage81InUpperCase) {
    Pair p("scan001", "SCAN####");
    EXPECT_EQ(StepNameForward(p.name, p.tmpl, why_), 0);
    ExpectRefused(why_, LengthMessage("SCAN001", "SCAN####"));
    EXPECT_STREQ(Settings().TemplateValues, "KEEP");
}

TEST_F(NameTemplate, StepForwardWithAutoNameLeavesLowerCase) {
    Settings().AutoName = 1;
    struct Case { const char* name; const char* tmpl; const char* next; const char* nextTmpl; const char* values; } cases[] = {
        {"SCAN0000", "SCAN####", "scan0001", "scan####", "0001"},
        {"DOCAZ", "DOC@@", "docba", "doc@@", "ba"},
        {"xz", "X&", "x0", "x&", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        EXPECT_EQ(StepNameForward(p.name, p.tmpl, why_), 1);
        EXPECT_STREQ(p.name, c.next);
        EXPECT_STREQ(p.tmpl, c.nextTmpl);
        EXPECT_STREQ(Settings().TemplateValues, c.values);
    }
    // A name that does not match is refused by the test, with its one reason.
    CopyText(Settings().TemplateValues, "KEEP");
    Pair bad("SCANX000", "SCAN####");
    EXPECT_EQ(StepNameForward(bad.name, bad.tmpl, why_), 0);
    ExpectRefused(why_, PositionMessage("scanx000", "scan####"));
    EXPECT_STREQ(bad.name, "scanx000");
    EXPECT_STREQ(Settings().TemplateValues, "KEEP");
}

// ---- StepNameBackward ----

TEST_F(NameTemplate, StepBackwardCountsDownAndSkipsLiterals) {
    struct Case { const char* name; const char* tmpl; const char* previous; } cases[] = {
        {"SCAN0010", "SCAN####", "SCAN0009"},
        {"SCAN0000", "SCAN####", "SCAN9999"},  // wraps to the highest value
        {"00000000", "########", "99999999"},
        {"DOCBA", "DOC@@", "DOCAZ"},
        {"DOCAA", "DOC@@", "DOCZZ"},
        // & counts down 9..0, then Z..A, and borrows below A.
        {"X5", "X&", "X4"},
        {"XB", "X&", "XA"},
        {"X0", "X&", "XZ"},
        {"XA", "X&", "X9"},
        {"X0A", "X&&", "XZ9"},
        {"1A0", "#A#", "0A9"},              // the literal is skipped, the borrow goes on
        {"SCAN001A", "SCAN###A", "SCAN000A"},
        {"scan0010", "scan####", "SCAN0009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.name, c.tmpl);
        EXPECT_EQ(StepNameBackward(p.name, p.tmpl, why_), 1);
        EXPECT_STREQ(p.name, c.previous);
        EXPECT_STREQ(Settings().TemplateValues, "KEEP");  // never recorded going back
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(NameTemplate, StepBackwardRefusesWhatDoesNotMatch) {
    Pair shorter("scan001", "scan####");
    EXPECT_EQ(StepNameBackward(shorter.name, shorter.tmpl, why_), 0);
    ExpectRefused(why_, LengthMessage("SCAN001", "SCAN####"));

    Settings().AutoName = 1;
    Pair bad("SCANX000", "SCAN####");
    EXPECT_EQ(StepNameBackward(bad.name, bad.tmpl, why_), 0);
    ExpectRefused(why_, PositionMessage("scanx000", "scan####"));
    EXPECT_STREQ(bad.name, "scanx000");

    // A matching name is tested, then stepped in upper case.
    Pair good("scan0010", "SCAN####");
    EXPECT_EQ(StepNameBackward(good.name, good.tmpl, why_), 1);
    EXPECT_STREQ(good.name, "SCAN0009");
    EXPECT_STREQ(Settings().TemplateValues, "KEEP");
}

}  // namespace

namespace {

class AutoNaming : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&Settings(), 0, sizeof(ScanSettings));
        CopyText(Settings().IniFileName, ini_.c_str());
        CopyText(Settings().SavePath, dir_.Path().c_str());
        SetMessageContext(nullptr, owner_.Handle(), StringId(IDS_MESSAGE_CAPTION));
    }
    // Automatic naming at the given name, template and values.
    ScanSettings& Naming(const char* name, const char* tmpl, const char* values) {
        ScanSettings& s = Settings();
        s.AutoName = 1;
        CopyText(s.FileName, name);
        CopyText(s.FileTemplate, tmpl);
        CopyText(s.TemplateValues, values);
        return s;
    }
    std::string Ini(const char* key) {
        FlushProfileCache(ini_);
        char v[64];
        GetPrivateProfileStringA("Scan", key, "<absent>", v, sizeof v, ini_.c_str());
        return v;
    }
    TempDir dir_;
    std::string ini_ = dir_.File("naming.ini");
    TestWindow owner_{"Host"};
    Failure why_;
};

TEST_F(AutoNaming, HandsOutTheNameAndAdvancesIt) {
    ScanSettings& s = Naming("SCAN0000", "SCAN####", "0000");
    char out[129] = "";
    EXPECT_EQ(NextAutoName(1, out, why_), 1);
    EXPECT_STREQ(out, "SCAN0000");
    EXPECT_STREQ(s.FileName, "scan0001");
    EXPECT_STREQ(s.TemplateValues, "0001");
    EXPECT_EQ(Ini("FileName"), "scan0001");
    EXPECT_EQ(NextAutoName(1, out, why_), 1);
    EXPECT_STREQ(out, "scan0001");
    EXPECT_STREQ(s.FileName, "scan0002");
}

TEST_F(AutoNaming, OnlyTheKeysThatChangedAreWritten) {
    // The keys hold markers; a key that is written loses its marker.
    const struct { const char* tmpl; const char* written; } cases[] = {
        {"scan####", "marker"},    // the step leaves the template as it was
        {"SCAN####", "scan####"},  // the step turns it to lower case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpl);
        for (const char* key : {"FileName", "FileTemplate", "TemplateValues"})
            WritePrivateProfileStringA("Scan", key, "marker", ini_.c_str());
        Naming("scan0004", c.tmpl, "0004");
        char out[129] = "";
        ASSERT_EQ(NextAutoName(1, out, why_), 1);
        EXPECT_EQ(Ini("FileName"), "scan0005");
        EXPECT_EQ(Ini("TemplateValues"), "0005");
        EXPECT_EQ(Ini("FileTemplate"), c.written);
    }
}

// Within a run TemplateValues, from which the scan dialog builds FileName when it
// opens next, is written on every 16th step, and both keys when the run ends or
// before the file is read again: a run that dies hands out at most 15 names again,
// each of them a page on disk that meets the existing-file question.
TEST_F(AutoNaming, ARunWritesFileNameWhenItEnds) {
    ScanSettings& s = Naming("scan0004", "scan####", "0004");
    WritePrivateProfileStringA("Scan", "FileName", "scan0004", ini_.c_str());
    WritePrivateProfileStringA("Scan", "FileTemplate", "scan####", ini_.c_str());
    char out[129] = "";
    {
        FileNameAtRunEnd run(&s);
        for (int step = 1; step <= 20; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(NextAutoName(1, out, why_), 1);
            EXPECT_EQ(Ini("TemplateValues"), step < 16 ? "<absent>" : "0020");
            EXPECT_EQ(Ini("FileName"), "scan0004");
        }
    }
    EXPECT_EQ(Ini("TemplateValues"), "0024");
    EXPECT_EQ(Ini("FileName"), "scan0024");
    CopyText(s.FileName, "scan0007");
    // What the file gets is the step's name, as the step would have written it,
    // unless a later FileName took its place.
    const struct { bool saved; const char* written; } cases[] = {{false, "scan0008"}, {true, "SCAN0004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        {
            FileNameAtRunEnd run(&s);
            ASSERT_EQ(NextAutoName(1, out, why_), 1);
            CopyText(s.FileName, "SCAN0004");  // the record set back to the page's name
            if (c.saved) SaveNaming(&s);
        }
        EXPECT_EQ(Ini("FileName"), c.written);
        CopyText(s.FileName, "scan0007");
    }
    // After the run a step writes both again.
    ASSERT_EQ(NextAutoName(1, out, why_), 1);
    EXPECT_EQ(Ini("FileName"), "scan0008");
    EXPECT_EQ(Ini("TemplateValues"), "0008");
    // A run without a step leaves the key as it is.
    WritePrivateProfileStringA("Scan", "FileName", "marker", ini_.c_str());
    { FileNameAtRunEnd run(&s); }
    EXPECT_EQ(Ini("FileName"), "marker");
}

// The host may have the record loaded again while a run goes on.
TEST_F(AutoNaming, ALoadDuringARunReadsTheRunsLastName) {
    ScanSettings& s = Naming("scan0004", "scan####", "0004");
    WritePrivateProfileStringA("Scan", "FileName", "scan0004", ini_.c_str());
    WritePrivateProfileStringA("Scan", "FileTemplate", "scan####", ini_.c_str());
    FileNameAtRunEnd run(&s);
    char out[129] = "";
    ASSERT_EQ(NextAutoName(1, out, why_), 1);
    ASSERT_EQ(NextAutoName(1, out, why_), 1);
    FailureList resets;
    ASSERT_EQ(LoadScanSettings(&s, ini_.c_str(), resets), 1);
    EXPECT_EQ(resets.count, 0);
    EXPECT_STREQ(s.FileName, "scan0006");
    EXPECT_STREQ(s.TemplateValues, "0006");
    EXPECT_EQ(Ini("FileName"), "scan0006");
}

TEST_F(AutoNaming, FailedStepRestoresTheName) {
    ScanSettings& s = Settings();
    s.AutoName = 1;
    strcpy(s.FileName, "99");
    strcpy(s.FileTemplate, "##");
    DialogAnswerer noBox;
    char out[129] = "";
    EXPECT_EQ(NextAutoName(1, out, why_), 0);
    ExpectRefused(why_, "Filename (99) does not match template (##)");
    EXPECT_STREQ(s.FileName, "99");
}

TEST_F(AutoNaming, WithoutAutoNameOnlyBatchAndMultipageAsk) {
    ScanSettings& s = Settings();
    s.AutoName = 0;
    char out[129] = "KEPT";
    EXPECT_EQ(NextAutoName(1, out, why_), 1);
    EXPECT_STREQ(out, "KEPT");
    s.BatchScan = 1;
    s.CurrentRasterType = 1;
    s.ImageIgnore = 1;
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog("Save As", "", -1, IDCANCEL);
    EXPECT_EQ(NextAutoName(1, out, why_), 0);
    EXPECT_EQ(static_cast<int>(why_.code), static_cast<int>(FailureCode::Declined));
    EXPECT_EQ(dialogs.Count(), 1u);
}

}  // namespace
