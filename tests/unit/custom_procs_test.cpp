/*
 * Runs the three configured procedures, accept, reject and scan, against a recording library and a
 * recording program, then compares what those wrote down with the expected calls. A test puts a
 * module and function name into the settings, starts the procedure through one shared signature,
 * and reads the return value, the completed module field, the record files, the log and the
 * Failure. The settings and the custom module outlive a single call, so tests fill the fields
 * again where a run may have changed them, and delete records and logs between rounds that expect
 * an exact content.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "integration/custom_procs.h"
#include "procs_fixture.h"

using procs::HasLine;
using procs::Lines;
using procs::ScopedEnv;
using procs::Upper;

namespace {

// A recognisable value for the pointer argument. The tests expect it as the text abc0de: lower
// case, without the leading zeros and without 0x.
void* const kRequest = reinterpret_cast<void*>(0x00ABC0DE);

// One procedure setting: its fields and how the scan sequence runs it.
struct Procedure {
    const char* name;
    // Pointers to members let one helper fill any of the three groups of settings. The array bound
    // is part of the type, so a field of another size would not compile here.
    int32_t ScanSettings::*set;
    char (ScanSettings::*module)[257];
    char (ScanSettings::*function)[257];
    // Hides the differing arguments of the three procedures, so that a table of cases can run any
    // of them.
    int32_t (*run)(Failure& why);
};

// The document name and count are fixed here; tests that vary them call RunAcceptProc directly.
int32_t RunAccept(Failure& why) { return RunAcceptProc("DOC1", 7, why); }
int32_t RunReject(Failure& why) { return RunRejectProc(why); }
int32_t RunScan(Failure& why) { return RunScanProc(kRequest, why); }

const Procedure kAccept{"AcceptProc", &ScanSettings::AcceptProcSet, &ScanSettings::AcceptProcModule,
                        &ScanSettings::AcceptProcFunction, RunAccept};
const Procedure kReject{"RejectProc", &ScanSettings::RejectProcSet, &ScanSettings::RejectProcModule,
                        &ScanSettings::RejectProcFunction, RunReject};
const Procedure kScan{"ScanProc", &ScanSettings::ScanProcSet, &ScanSettings::ScanProcModule,
                      &ScanSettings::ScanProcFunction, RunScan};

// Splits a record line of the fixture library at its bars.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    // An empty piece between two bars is kept. When a bar ends the line, `at` equals the length,
    // the search finds nothing and the loop stops.
    for (size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
        fields.push_back(line.substr(at, bar - at));
    // What follows the last bar is added even when empty, so n bars give n + 1 fields. A reject
    // record, whose argument is empty, therefore still splits into three.
    fields.push_back(line.substr(at));
    return fields;
}

// Fixture with the recording library in place as CUSTOM.DLL. The base class supplies the
// directories, record paths, log and message boxes that the helpers here rely on.
class CustomProcs : public procs::ProcsTest {
protected:
    void SetUp() override {
        procs::ProcsTest::SetUp();
        // A fatal assertion leaves just the function it stands in, so a failed base set-up has to
        // be noticed here before its directories are used.
        if (HasFatalFailure()) return;
        // The loaded module is held outside the fixture; releasing it first keeps a library left
        // by an earlier test in this process from counting as loaded.
        FreeCustomModule();
        Install("customproc.dll", systemDir_, "CUSTOM.DLL");
        if (HasFatalFailure()) return;
        // Upper case because the code under test writes the completed path back that way, and the
        // tests compare it exactly.
        library_ = Upper(systemDir_ + "\\CUSTOM.DLL");
    }
    // Call it again before a run that needs the bare name: a run replaces the module field with
    // the full path.
    void Set(const Procedure& p, const std::string& module, const std::string& function, int32_t on = 1) {
        ScanSettings& s = Settings();
        s.*p.set = on;
        CopyText(s.*p.module, module.c_str());
        CopyText(s.*p.function, function.c_str());
    }
    std::string Module(const Procedure& p) { return Settings().*p.module; }
    // GetModuleHandleA takes no reference, so asking does not keep the library loaded. The full
    // path keeps a library of the same name elsewhere from matching.
    bool LibraryLoaded() { return GetModuleHandleA(library_.c_str()) != nullptr; }
    std::string Document(const std::string& name) { return saveDir_ + "\\" + name + ".TIF"; }

    std::string library_;
    // For runs whose failure details are not looked at. Tests that check the details use a fresh
    // Failure, so nothing from an earlier run can show up in them.
    Failure why_;
    // This initializer runs during construction, ahead of SetUp, so the base constructor must
    // already have set the path.
    ScopedEnv record_{"CUSTOMPROC_RECORD", procRecord_};
    ScopedEnv windowRecord_{"TITLEWIN_RECORD", winRecord_};
};

TEST_F(CustomProcs, SwitchOffReturnsOneAndTouchesNothing) {
    for (const Procedure& p : {kAccept, kReject, kScan}) {
        SCOPED_TRACE(p.name);
        Set(p, "CUSTOM.DLL", "OnAccept", 0);
        EXPECT_EQ(p.run(why_), 1);
        EXPECT_EQ(Module(p), "CUSTOM.DLL");  // not completed with SystemDir
    }
    // No record file means that no function of the library ran, and the empty log and box count
    // show that the early return was silent.
    EXPECT_FALSE(testsupport::FileExists(procRecord_));
    EXPECT_FALSE(testsupport::FileExists(log_));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(CustomProcs, LibraryIsLoadedFromSystemDirAndReleasedAfterEachCall) {
    // Set once, outside the loop: the second call starts from the full path that the first one
    // left, which must not get the directory a second time.
    Set(kAccept, "CUSTOM.DLL", "OnAccept");
    struct Call {
        const char* name;
        uint16_t count;
        const char* result;
        int32_t expected;
    } const calls[] = {{"DOC1", 7, "1234567", 1234567}, {"DOC2", 65535, "0x80000001", INT32_MIN + 1}};
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        ScopedEnv result("CUSTOMPROC_RESULT", c.result);
        EXPECT_EQ(RunAcceptProc(c.name, c.count, why_), c.expected);
        EXPECT_FALSE(LibraryLoaded());
        // The field keeps the directory for later calls.
        EXPECT_EQ(Module(kAccept), library_);
    }
    std::vector<std::string> lines = Lines(procRecord_);
    // Both calls append to one record file. The count must hold before the loop uses the same
    // index for lines and calls.
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> f = Fields(lines[i]);
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_EQ(f[0], "OnAccept");
        // Compared without regard to case, since the path the library reports for itself need not
        // be in upper case.
        EXPECT_EQ(lstrcmpiA(f[1].c_str(), library_.c_str()), 0) << f[1];
        EXPECT_EQ(f[2], Document(calls[i].name));
        EXPECT_EQ(f[3], std::to_string(calls[i].count));  // the whole word: zero-extended
    }
    EXPECT_FALSE(testsupport::FileExists(log_));
}

TEST_F(CustomProcs, RejectAndScanLibraryCallForms) {
    struct Case {
        Procedure p;
        const char* function;
        const char* result;
        int32_t expected;
        // The argument as the library records it: nothing for reject, the hexadecimal address for
        // scan.
        const char* arguments;
    } const cases[] = {{kReject, "OnReject", "0", 0, ""}, {kScan, "OnScan", "42", 42, "abc0de"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.name);
        // Removes the previous round's record, so that exactly one line proves exactly one call.
        DeleteFileA(procRecord_.c_str());
        Set(c.p, "CUSTOM.DLL", c.function);
        ScopedEnv result("CUSTOMPROC_RESULT", c.result);
        Failure why;
        EXPECT_EQ(c.p.run(why), c.expected);
        EXPECT_FALSE(why);  // a procedure's own 0 is no failure to tell
        EXPECT_FALSE(LibraryLoaded());
        std::vector<std::string> lines = Lines(procRecord_);
        ASSERT_EQ(lines.size(), 1u);
        std::vector<std::string> f = Fields(lines[0]);
        // Function, library path and one argument field; the accept form has four because it
        // records document and count.
        ASSERT_EQ(f.size(), 3u) << lines[0];
        EXPECT_EQ(f[0], c.function);
        EXPECT_EQ(f[2], c.arguments);
    }
}

// Covers a library that is absent, a function that is absent and an empty function name. The last
// leaves two blanks in the message, where the name would stand.
TEST_F(CustomProcs, LibraryOrFunctionMissingIsLoggedAndReported) {
    std::string sys = Upper(systemDir_);
    struct Case {
        Procedure p;
        const char* module;
        const char* function;
        std::string entry;
    } const cases[] = {
        {kAccept, "NOSUCH.DLL", "OnAccept", "Custom module " + sys + "\\NOSUCH.DLL failed to load with error 0."},
        {kScan, "CUSTOM.DLL", "OnMissing", "Could not find function OnMissing in module " + sys + "\\CUSTOM.DLL."},
        {kReject, "CUSTOM.DLL", "", "Could not find function  in module " + sys + "\\CUSTOM.DLL."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.name);
        DeleteFileA(log_.c_str());
        Set(c.p, c.module, c.function);
        Failure why;
        // The same 0 that a reject procedure may return itself; the filled Failure tells the two
        // apart.
        EXPECT_EQ(c.p.run(why), 0);
        EXPECT_EQ(LogEntries(), std::vector<std::string>{c.entry});
        // In the second and third cases the library did load, so this shows that it is released
        // again when the function is not found.
        EXPECT_FALSE(LibraryLoaded());
        // The box is the reporter's; the log keeps the load's own line only.
        ExpectReportOf(why, FailureCode::NotLoaded, "Could not load custom module " + sys + "\\" + c.module + ".",
                       {c.entry});
    }
    EXPECT_FALSE(testsupport::FileExists(procRecord_));
}

TEST_F(CustomProcs, LoadingAgainReleasesTheLibraryFirst) {
    // As large as the settings field, and writable because LoadCustomModule changes the name in
    // place.
    char module[257];
    CopyText(module, (systemDir_ + "\\custom.dll").c_str());
    ASSERT_EQ(LoadCustomModule(module, "OnAccept"), 1);
    // A name with a directory is only made upper case.
    EXPECT_EQ(std::string(module), library_);
    // Loaded again without a release in between. Windows counts loads, so if the first were still
    // held, the single release below would leave the library in memory.
    ASSERT_EQ(LoadCustomModule(module, "OnScan"), 1);
    EXPECT_TRUE(LibraryLoaded());
    FreeCustomModule();
    EXPECT_FALSE(LibraryLoaded());  // one release undoes both loads
    // A release with nothing loaded must do no harm.
    FreeCustomModule();
    EXPECT_FALSE(testsupport::FileExists(log_));
}

TEST_F(CustomProcs, LowerCaseDllNamesAProgram) {
    // File names ignore case on Windows, so this takes the place of the library that SetUp
    // installed: the file is now a program despite its extension.
    Install("titlewin.exe", systemDir_, "custom.dll");
    ASSERT_FALSE(HasFatalFailure());
    Set(kAccept, "custom.dll", "Viewer");
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - DOC1");
    ScopedEnv show("TITLEWIN_SHOW_MS", "300");
    EXPECT_EQ(RunAcceptProc("DOC1", 7, why_), 1);
    // The record is complete only once the program has ended, so it is read after that.
    AwaitExit(winRecord_);
    std::vector<std::string> lines = Lines(winRecord_);
    ASSERT_FALSE(lines.empty());
    // The document is quoted although it may hold no blank, and the program name appears in upper
    // case though it was set in lower case.
    EXPECT_EQ(lines[0], "cmdline=" + library_ + " \"" + Document("DOC1") + "\" -S 7");
    EXPECT_TRUE(HasLine(lines, "argc=4"));
    EXPECT_EQ(Module(kAccept), library_);
    EXPECT_FALSE(testsupport::FileExists(procRecord_));
    EXPECT_FALSE(testsupport::FileExists(log_));
}

TEST_F(CustomProcs, ScanAndRejectProgramArguments) {
    Install("titlewin.exe", systemDir_, "VIEWER.EXE");
    ASSERT_FALSE(HasFatalFailure());
    std::string program = Upper(systemDir_) + "\\VIEWER.EXE";
    struct Case {
        Procedure p;
        std::string commandLine;
        std::vector<std::string> expect;
    } const cases[] = {
        // The address in hexadecimal digits, without a prefix.
        {kScan, program + " abc0de", {"argc=2", "argv1=abc0de"}},
        // No arguments at all, but the blank of the form stays.
        {kReject, program + " ", {"argc=1"}},
    };
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - SCAN");
    ScopedEnv show("TITLEWIN_SHOW_MS", "300");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.name);
        DeleteFileA(winRecord_.c_str());
        // Given in lower case and without a directory; the expected command line has both
        // completed.
        Set(c.p, "viewer.exe", "Viewer");
        EXPECT_EQ(c.p.run(why_), 1);
        AwaitExit(winRecord_);
        std::vector<std::string> lines = Lines(winRecord_);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "cmdline=" + c.commandLine);
        for (const std::string& e : c.expect) EXPECT_TRUE(HasLine(lines, e)) << e;
    }
}

TEST_F(CustomProcs, PathsWithBlanksStayOneArgument) {
    // The rows that expect an unquoted program hold only if the directory above it has no blank.
    if (dir_.Path().find(' ') != std::string::npos) GTEST_SKIP() << "the temp directory itself holds a blank";
    // The document is always quoted; the program when it holds a blank.
    struct Case {
        const char* system;
        const char* save;
        bool quoteProgram;
        bool quoteDocument;
    } const cases[] = {
        {"PLAIN1", "SAVE1", false, true},
        {"SYS DIR2", "SAVE2", true, true},
        {"SYS3", "SAVE DIR3", false, true},
        {"SYS DIR4", "SAVE DIR4", true, true},
    };
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - BLANKS");
    ScopedEnv show("TITLEWIN_SHOW_MS", "300");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + "|" + c.save);
        std::string system = dir_.File(c.system), save = dir_.File(c.save);
        // Each row has directory names of its own, because creating one that exists would fail.
        ASSERT_TRUE(CreateDirectoryA(system.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(save.c_str(), nullptr));
        Install("titlewin.exe", system, "CUSTOM.EXE");
        UseDirectories(system, save);
        Set(kAccept, "CUSTOM.EXE", "Viewer");
        DeleteFileA(winRecord_.c_str());

        EXPECT_EQ(RunAcceptProc("DOC1", 12, why_), 1);
        AwaitExit(winRecord_);
        std::string program = Upper(system) + "\\CUSTOM.EXE", document = save + "\\DOC1.TIF";
        // For the row SYS DIR2 and SAVE2 both paths come out in quotes; for PLAIN1 just the
        // document does.
        auto quoted = [](const std::string& s, bool q) { return q ? "\"" + s + "\"" : s; };
        std::vector<std::string> lines = Lines(winRecord_);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "cmdline=" + quoted(program, c.quoteProgram) + " " + quoted(document, c.quoteDocument) +
                                " -S 12");
        // The quotes are gone once the program has split its command line, so argv1 is the bare
        // path even with a blank in it.
        for (const std::string& e : std::vector<std::string>{"argc=4", "argv1=" + document, "argv2=-S", "argv3=12"})
            EXPECT_TRUE(HasLine(lines, e)) << e;
    }
    EXPECT_FALSE(testsupport::FileExists(log_));
}

// A quote inside a path would shift where the arguments begin and end, so the command is expected
// to fail before anything starts. The message still shows the command line as it was put together,
// with the offending path not quoted again.
TEST_F(CustomProcs, DoubleQuoteInAPathIsRefused) {
    Install("titlewin.exe", systemDir_, "CUSTOM.EXE");
    ASSERT_FALSE(HasFatalFailure());
    std::string program = Upper(systemDir_) + "\\CUSTOM.EXE";
    struct Case {
        const char* label;
        std::string module;
        const char* document;
        std::string commandLine;
    } const cases[] = {
        {"document", "CUSTOM.EXE", "DO\"C1", program + " " + saveDir_ + "\\DO\"C1.TIF -S 1"},
        // Quotes of its own would let the name carry arguments.
        {"program", "\"" + systemDir_ + "\\CUSTOM.EXE\"", "DOC1", "\"" + program + "\" \"" + Document("DOC1") + "\" -S 1"},
    };
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - QUOTE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DeleteFileA(log_.c_str());
        Set(kAccept, c.module, "Viewer");
        std::string message = "Could not execute command:\n   " + c.commandLine + ".";
        Failure why;
        EXPECT_EQ(RunAcceptProc(c.document, 1, why), 0);
        // The run itself logs nothing; the message travels in the Failure until it is reported.
        EXPECT_TRUE(LogEntries().empty());
        ExpectReportOf(why, FailureCode::NotStarted, message, {message});
    }
    // Nothing was started.
    EXPECT_FALSE(testsupport::FileExists(winRecord_));
}

TEST_F(CustomProcs, BatchProgramsRefuseInterpreterCharactersAndProgramsGetThemExact) {
    Install("titlewin.exe", systemDir_, "VIEWER.EXE");
    ASSERT_FALSE(HasFatalFailure());
    std::string program = Upper(systemDir_) + "\\VIEWER.EXE";
    // The batch file hands its arguments to the recording program.
    std::string batch = systemDir_ + "\\VIEWER.BAT";
    // The leading @ keeps the line from being echoed, and %* passes on all arguments as they came.
    ASSERT_TRUE(testsupport::WriteTextFile(batch, "@\"" + program + "\" %*\r\n"));
    ScopedEnv title("TITLEWIN_TITLE", "Viewer - SPECIAL");
    ScopedEnv show("TITLEWIN_SHOW_MS", "300");
    // These characters are ordinary to a program but have a meaning to cmd.exe: & joins commands,
    // | < > redirect, ^ escapes, and %OS% is replaced by a variable's value even inside quotes.
    const char* const documents[] = {"x&VIEWER.EXE&y", "R&D", "50%OS%", "A|B", "A<B", "A>B", "A^B"};
    // A program the refused phase started by mistake records here; judged once the accepted runs are done.
    std::string refusedRecord = dir_.File("refused.txt");
    // Held by pointer so that the redirection can end in the middle of the test, not at its
    // closing brace.
    auto refused = std::make_unique<ScopedEnv>("TITLEWIN_RECORD", refusedRecord);
    for (const char* module : {"VIEWER.BAT", "viewer.cmd"}) {
        if (std::string(module) == "viewer.cmd") {
            ASSERT_TRUE(CopyFileA(batch.c_str(), (systemDir_ + "\\VIEWER.CMD").c_str(), FALSE));
        }
        for (const char* document : documents) {
            SCOPED_TRACE(std::string(module) + " " + document);
            DeleteFileA(log_.c_str());
            Set(kAccept, module, "Viewer");
            std::string fullPath = saveDir_ + "\\" + document;
            // A name that already has a dot gets no extension: x&VIEWER.EXE&y stays as it is,
            // while R&D becomes R&D.TIF.
            if (!strchr(document, '.')) fullPath += ".TIF";
            std::string message = "Could not execute command:\n   " + Upper(systemDir_) + "\\" + Upper(module) +
                                  " \"" + fullPath + "\" -S 3.";
            Failure why;
            EXPECT_EQ(RunAcceptProc(document, 3, why), 0);
            EXPECT_TRUE(LogEntries().empty());
            ExpectReportOf(why, FailureCode::NotStarted, message, {message});
        }
    }
    // Must come before the accepted runs; otherwise they would write to the refused record, and
    // the last check would fail.
    refused.reset();
    // A plain name runs through the batch file; a program gets every name exact.
    Set(kAccept, "VIEWER.BAT", "Viewer");
    DeleteFileA(winRecord_.c_str());
    EXPECT_EQ(RunAcceptProc("PLAIN", 4, why_), 1);
    AwaitExit(winRecord_);
    EXPECT_TRUE(HasLine(Lines(winRecord_), "argv1=" + saveDir_ + "\\PLAIN.TIF"));
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        DeleteFileA(winRecord_.c_str());
        Set(kAccept, "VIEWER.EXE", "Viewer");
        // The document need not exist: the program merely records its arguments, which is why
        // names with < or > can be passed here.
        EXPECT_EQ(RunAcceptProc(document, 5, why_), 1);
        AwaitExit(winRecord_);
        std::string fullPath = saveDir_ + "\\" + document;
        if (!strchr(document, '.')) fullPath += ".TIF";
        std::vector<std::string> lines = Lines(winRecord_);
        EXPECT_TRUE(HasLine(lines, "argc=4"));
        EXPECT_TRUE(HasLine(lines, "argv1=" + fullPath)) << (lines.empty() ? "" : lines[0]);
    }
    // Nothing was started by the refused commands.
    EXPECT_FALSE(testsupport::FileExists(refusedRecord));
}

}  // namespace
