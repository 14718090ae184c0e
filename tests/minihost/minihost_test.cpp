// The C host of the package (apps/minihost) scans one document with the
// virtual scanner and with the C driver skeleton, as a host developer runs it:
// a program of its own, the module and the driver loaded by name.
#include <windows.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "native_command.h"
#include "program_run.h"
#include "temp_files.h"

namespace {

using testsupport::RunNative;
using testsupport::ShellQuote;

struct HostRun {
    testsupport::ProgramRun program;
    std::vector<std::string> documents;  // the "document:" lines: what message 2224 named
    std::string closingTarget;           // TargetFileName of the closing call
};

std::string After(const std::string& line, const std::string& start) {
    return line.compare(0, start.size(), start) == 0 ? line.substr(start.size()) : std::string();
}

class MiniHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Ok());
        saves_ = dir_.File("scans");
        ASSERT_TRUE(CreateDirectoryA(saves_.c_str(), nullptr));
    }

    HostRun Run(const std::string& driver, const std::string& lines) {
        std::string ini = dir_.File("minihost.ini");
        std::string text = "[Scan]\r\nScanDriver=" + driver + "\r\nDialogTemplate=1\r\nImageIgnore=ON\r\n" +
                           "BilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nGrayscaleFormat=1002\r\nGrayscaleSaveExt=TIF\r\n"
                           "Review=ON\r\nSavePath=" + saves_ + "\\\r\nFileName=SCAN0000\r\nAutoName=ON\r\n"
                           "FileTemplate=SCAN####\r\nLogFile=" + dir_.File("scan.log") + "\r\nLogTypes=EWI\r\n" + lines;
        HostRun run;
        if (!testsupport::WriteTextFile(ini, text)) return run;
        std::string command = "\"" + testsupport::ProgramFolder() + "\\minihost.exe\" \"" + ini + "\" " + driver;
        run.program = testsupport::RunProgram(command, dir_.Path(), dir_.File("minihost.out"), 120000);
        std::istringstream out(run.program.out);
        for (std::string line; std::getline(out, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string document = After(line, "document: ");
            if (!document.empty()) run.documents.push_back(document);
            std::string closing = After(line, "closing call: TempFileName \"");
            size_t at = closing.find("TargetFileName \"");
            if (at != std::string::npos) {
                std::string rest = closing.substr(at + 16);
                run.closingTarget = rest.substr(0, rest.find('"'));
            }
        }
        return run;
    }

    // What libtiff says of the document, decoding every strip.
    std::string TiffInfo(const std::string& document) {
        std::string file = testsupport::UnixPathOf(document);
        if (file.empty()) return "no Unix path for " + document;
        testsupport::NativeResult r = RunNative("tiffinfo -D " + ShellQuote(file));
        if (!r.ran) return r.why;
        return r.exitCode == 0 && r.err.empty() ? r.out : "exit " + std::to_string(r.exitCode) + ": " + r.err;
    }

    testsupport::TempDir dir_;
    std::string saves_;
};

void ExpectOneDocumentAndTheNextName(const HostRun& run, const std::string& saves) {
    ASSERT_TRUE(run.program.ran);
    EXPECT_EQ(run.program.exitCode, 0u) << run.program.out;
    ASSERT_EQ(run.documents.size(), 1u) << run.program.out;
    EXPECT_EQ(run.documents[0], saves + "\\SCAN0000.TIF") << run.program.out;
    // The closing call names the next free name, not the document written.
    EXPECT_EQ(lstrcmpiA(run.closingTarget.c_str(), (saves + "\\SCAN0001.TIF").c_str()), 0) << run.program.out;
    EXPECT_FALSE(testsupport::FileExists(run.closingTarget));
}

TEST_F(MiniHost, ScansATestPageOfTheVirtualScannerIntoAGroup4Document) {
    HostRun run = Run("vscan.dll", "ScannerType=VSCAN\r\n[VirtualScanner]\r\nScanner=1\r\nSource=TestPage\r\n"
                                   "Resolution=100\r\nColor=Bilevel\r\n");
    ExpectOneDocumentAndTheNextName(run, saves_);
    ASSERT_EQ(run.documents.size(), 1u);
    std::string info = TiffInfo(run.documents[0]);
    EXPECT_NE(info.find("Image Width: 850 Image Length: 1100"), std::string::npos) << info;
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    EXPECT_EQ(info.find("TIFF Directory at offset", info.find("TIFF Directory at offset") + 1), std::string::npos)
        << "one page only: " << info;
}

TEST_F(MiniHost, ScansAPageOfTheDriverSkeletonWithItsExactPixels) {
    HostRun run = Run("skeleton.dll", "ScannerType=SKEL\r\n[Skeleton]\r\nSheets=1\r\n");
    ExpectOneDocumentAndTheNextName(run, saves_);
    ASSERT_EQ(run.documents.size(), 1u);
    std::string info = TiffInfo(run.documents[0]);
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    // The skeleton's page: squares of 50 pixels, black at the top left.
    std::string file = testsupport::UnixPathOf(run.documents[0]), work = testsupport::UnixPathOf(dir_.Path());
    ASSERT_FALSE(file.empty() || work.empty());
    testsupport::NativeResult r =
        RunNative("set -e; cd " + ShellQuote(work) + "; convert " + ShellQuote(file) +
                  " -depth 8 gray:got.raw; convert -size 850x1100 xc: -fx '(floor(i/50)+floor(j/50))%2' -depth 8 "
                  "gray:want.raw; cmp got.raw want.raw");
    ASSERT_TRUE(r.ran) << r.why;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

}  // namespace
