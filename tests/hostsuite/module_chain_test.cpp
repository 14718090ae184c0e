// The module's own conversion and append operations through the stand-in imaging
// libraries: what a scan with the host's formats leaves on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_control.h"
#include "imgserv/external_save.h"
#include "support/log.h"
#include "imgserv/format_names.h"
#include "raster_pages.h"
#include "suite_fixture.h"
#include "temp_files.h"

using namespace hostsuite_test;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteTextFile;

namespace {

class ModuleChain : public HostSuiteTest {
protected:
    void ExpectPixels(const std::string& path, int index, const Page& page) {
        std::vector<uint8_t> got = Decode(path, index);
        ASSERT_EQ(got.size(), page.pixels.size()) << path << "[" << index << "] did not decode";
        EXPECT_TRUE(got == page.pixels) << path << "[" << index << "] decodes to other pixels";
    }
    // The page as a CALS file of the module's, or "" when it could not be coded.
    std::string WriteCalsPage(const std::string& name, const Page& page) {
        std::string g4 = EncodeGroup4(page, dir_.Path());
        return g4.empty() ? "" : Write(name, CalsFile(page, 300, 0, g4));
    }
};

TEST_F(ModuleChain, NamesOfTheDefaultChainGiveTheirCodes) {
    const char* record = static_cast<const char*>(CFG_GetDefaults(1, 0));
    ASSERT_NE(record, nullptr);
    const char* node;
    memcpy(&node, record + kDefaultsFirstNode, sizeof node);
    int n = 0;
    // Every name in the host's chain must translate back to the code stored beside it, since the
    // module works from the name. The final count guards against an empty chain, which would pass
    // without checking anything.
    for (; node; memcpy(&node, node + kNodeNext, sizeof node), ++n) {
        SCOPED_TRACE(node + kNodeName);
        int32_t code;
        memcpy(&code, node + kNodeCode, sizeof code);
        EXPECT_EQ(FormatCodeOfName(node + kNodeName), code);
    }
    EXPECT_EQ(n, 3);
}

TEST_F(ModuleChain, ConversionRewritesTheModulesCalsFileAsHostTiff) {
    Page page = MakePage(120, 64, true, 50);
    std::string g4 = EncodeGroup4(page, dir_.Path());
    ASSERT_FALSE(g4.empty());
    // CALS data under a .TIF name: the conversion must go by the content and leave a real TIFF at
    // the same path.
    std::string path = Write("SCAN0001.TIF", CalsFile(page, 300, 0, g4));
    // 450 degrees reach the host as 90.
    ASSERT_EQ(ConvertToExternalFormat(path.c_str(), 1, 450, 0, 0), 1);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    std::vector<TiffDir> dirs;
    ASSERT_TRUE(ReadTiffDirs(bytes, &dirs));
    ASSERT_EQ(dirs.size(), 1u);
    // 450 - 360 = 90, and a turn of 90 degrees is stored as orientation 8. An angle passed on
    // unreduced would not give this value.
    EXPECT_EQ(dirs[0].orientation, 8u);
    EXPECT_TRUE(FirstStrip(bytes) == g4);
    bool ok = false;
    std::string info = TiffInfo(path, &ok);
    EXPECT_TRUE(ok) << info;
    ExpectPixels(path, 0, page);
    EXPECT_EQ(ConvertToExternalFormat(dir_.File("missing.mil").c_str(), 1, 0, 0, 0), 0);
}

TEST_F(ModuleChain, AppendsCreateTheDocumentThenLinkPages) {
    Page first = MakePage(70, 44, true, 60), second = MakePage(31, 17, false, 61);
    std::string g4 = EncodeGroup4(first, dir_.Path());
    ASSERT_FALSE(g4.empty());
    std::string a = Write("A.TMP", CalsFile(first, 300, 0, g4));
    std::string b = Write("B.TMP", ModuleTiff(second, 150, 1, GraySamples(second)));
    std::string document = dir_.File("DOC.DAS");
    // The first call creates the document from a CALS page and the second links a grayscale TIFF
    // page to it, so one file holds both kinds.
    ASSERT_EQ(AppendToMultipageFile(a.c_str(), document.c_str()), 1);
    ASSERT_EQ(AppendToMultipageFile(b.c_str(), document.c_str()), 1);
    bool ok = false;
    std::string info = TiffInfo(document, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_EQ(DirectoryCount(info), 2) << info;
    ExpectPixels(document, 0, first);
    ExpectPixels(document, 1, second);

    // Two refusals: a document that is no raster file, whose text must survive, and a page file
    // that doesn't exist.
    std::string text = Write("TEXT.DAS", "no raster file");
    EXPECT_EQ(AppendToMultipageFile(a.c_str(), text.c_str()), 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(text, &after));
    EXPECT_EQ(after, "no raster file");
    EXPECT_EQ(AppendToMultipageFile(dir_.File("missing.tmp").c_str(), document.c_str()), 0);
}

// However the host says "no more" after the last page, the append never hangs: null
// gives the next page, a repeated header or -1 a refused append with its log line.
TEST_F(ModuleChain, PageWalkEndsWhateverTheHostAnswersAfterTheLastPage) {
    Page first = MakePage(70, 44, true, 62), second = MakePage(40, 21, true, 63);
    std::string g4a = EncodeGroup4(first, dir_.Path()), g4b = EncodeGroup4(second, dir_.Path());
    ASSERT_FALSE(g4a.empty());
    ASSERT_FALSE(g4b.empty());
    std::string a = Write("A.TMP", CalsFile(first, 300, 0, g4a));
    std::string b = Write("B.TMP", CalsFile(second, 300, 0, g4b));
    std::string log = dir_.File("scan.log");
    // The appended field is both the expected return value and the choice between the two sets of
    // checks below. Only a null answer is a proper end of the page chain.
    struct Case {
        const char* label;
        int noMore;
        int appended;
    } const cases[] = {
        {"null", HST_NoMoreNull, 1},
        {"repeat", HST_NoMoreRepeat, 0},
        {"minus one", HST_NoMoreMinusOne, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string document = dir_.File(std::string("DOC") + std::to_string(c.noMore) + ".DAS");
        // The log path is shared by all cases, so the old file is removed first; otherwise a
        // message from an earlier case could satisfy or spoil the check of this one.
        DeleteFileA(log.c_str());
        ConfigureLog(log.c_str(), "E", 0);
        // The document is built with the null answer whatever the case, because the other two
        // answers would make the second append fail before the test proper begins.
        HST_SetNoMorePages(HST_NoMoreNull);
        ASSERT_EQ(AppendToMultipageFile(a.c_str(), document.c_str()), 1);
        // Two existing pages, so the walk takes a step before the end.
        ASSERT_EQ(AppendToMultipageFile(a.c_str(), document.c_str()), 1);
        std::string before;
        ASSERT_TRUE(ReadWholeFile(document, &before));
        HST_SetNoMorePages(c.noMore);
        EXPECT_EQ(AppendToMultipageFile(b.c_str(), document.c_str()), c.appended);
        ConfigureLog("", "", 0);
        bool ok = false;
        std::string info = TiffInfo(document, &ok);
        EXPECT_TRUE(ok) << info;
        std::string logText;
        // The result is ignored on purpose: when nothing was logged the file may not exist, and
        // logText then stays empty, as the successful case expects.
        ReadWholeFile(log, &logText);
        if (c.appended) {
            // Two pages from the setup plus the new one make three, so the new page is at index 2.
            EXPECT_EQ(DirectoryCount(info), 3) << info;
            ExpectPixels(document, 2, second);
            EXPECT_EQ(logText, "");
        } else {
            // The document stays as it was.
            std::string after;
            ASSERT_TRUE(ReadWholeFile(document, &after));
            EXPECT_TRUE(after == before);
            EXPECT_NE(logText.find("The pages of " + document + " have no end the walk can find; nothing is appended."),
                      std::string::npos)
                << logText;
        }
    }
}

// A document the caller builds with its end walks until a walk has found what the
// host left in the kept value, then walks no more; whatever the host leaves there,
// the document is byte for byte the one walked at every append.
TEST_F(ModuleChain, AGatheredDocumentWalksOnlyUntilTheHostsKeptValueProvesRight) {
    std::vector<std::string> pages;
    for (int i = 0; i < 6; ++i) {
        pages.push_back(WriteCalsPage("P" + std::to_string(i) + ".TMP", MakePage(40 + i, 20 + i, true, 70 + i)));
        ASSERT_FALSE(pages.back().empty());
    }
    struct Case {
        const char* label;
        int kept;
        long walks;  // of the five appends behind the first, which creates the file
    } const cases[] = {
        {"given", HST_KeptGiven, 1},
        {"left", HST_KeptLeft, 5},
        {"other", HST_KeptOther, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HST_SetAppendKept(c.kept);
        std::string walked = dir_.File(std::string("W") + c.label + ".DAS");
        std::string gathered = dir_.File(std::string("G") + c.label + ".DAS");
        for (const std::string& page : pages) ASSERT_EQ(AppendToMultipageFile(page.c_str(), walked.c_str()), 1);
        DocumentEnd end{};
        long before = HST_HeaderReads();
        for (const std::string& page : pages)
            ASSERT_EQ(AppendToMultipageFile(page.c_str(), gathered.c_str(), &end), 1);
        EXPECT_EQ(HST_HeaderReads() - before, c.walks);
        std::string a, b;
        ASSERT_TRUE(ReadWholeFile(walked, &a));
        ASSERT_TRUE(ReadWholeFile(gathered, &b));
        EXPECT_TRUE(a == b);
    }
}

// A document changed since the last append (here put back as it was a page before)
// refuses the noted end and stays as it is; the next append walks and links the page.
TEST_F(ModuleChain, ADocumentChangedSinceTheLastAppendIsWalkedAgain) {
    HST_SetAppendKept(HST_KeptGiven);
    std::vector<Page> pages;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        pages.push_back(MakePage(36 + i, 18 + i, true, 80 + i));
        files.push_back(WriteCalsPage("P" + std::to_string(i) + ".TMP", pages.back()));
        ASSERT_FALSE(files.back().empty());
    }
    std::string document = dir_.File("DOC.DAS");
    DocumentEnd end{};
    std::string twoPages;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(AppendToMultipageFile(files[i].c_str(), document.c_str(), &end), 1);
        if (i == 1) ASSERT_TRUE(ReadWholeFile(document, &twoPages));
    }
    ASSERT_TRUE(testsupport::WriteTextFile(document, twoPages));
    EXPECT_EQ(AppendToMultipageFile(files[3].c_str(), document.c_str(), &end), 0);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(document, &after));
    EXPECT_TRUE(after == twoPages);
    ASSERT_EQ(AppendToMultipageFile(files[3].c_str(), document.c_str(), &end), 1);
    bool ok = false;
    std::string info = TiffInfo(document, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_EQ(DirectoryCount(info), 3) << info;
    ExpectPixels(document, 2, pages[3]);
}

// A failed open says so by its result alone: whatever the host leaves in the handle,
// the module closes nothing it did not open.
TEST_F(ModuleChain, FailedOpenOfTheDocumentClosesNothing) {
    Page page = MakePage(30, 12, true, 64);
    std::string g4 = EncodeGroup4(page, dir_.Path());
    ASSERT_FALSE(g4.empty());
    std::string a = Write("A.TMP", CalsFile(page, 300, 0, g4));
    std::string document = dir_.File("LOCKED.DAS");
    ASSERT_EQ(AppendToMultipageFile(a.c_str(), document.c_str()), 1);
    std::string before;
    ASSERT_TRUE(ReadWholeFile(document, &before));
    // A share mode of 0 makes every other open of the document fail for as long as this handle is
    // held, which forces the failure inside the append.
    HANDLE lock = CreateFileA(document.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // The host leaves first -1 and then 0 in the handle after the failed open. The 0 matters most,
    // since a test against -1 alone would take it for an open file and close it.
    for (int32_t left : {-1, 0}) {
        SCOPED_TRACE(left);
        HST_SetFailedOpenHandle(left);
        EXPECT_EQ(AppendToMultipageFile(a.c_str(), document.c_str()), 0);
        EXPECT_EQ(HST_BadCloses(), 0);
    }
    // The lock has to go before the document is read back, as it would block that read too.
    CloseHandle(lock);
    std::string after;
    ASSERT_TRUE(ReadWholeFile(document, &after));
    EXPECT_TRUE(after == before);
}

// Whether the directory part ends in a backslash is the host's choice; a root always does.
TEST_F(ModuleChain, SplitPathEndsTheDirectoryAsTheHostChose) {
    // The columns without and with differ only for an ordinary directory. A root keeps its
    // backslash under both settings, and a bare file name gives an empty directory.
    struct Case {
        const char* path;
        const char* without;
        const char* with;
        const char* name;
    } const cases[] = {
        {"C:\\SCANS\\PAGE.TIF", "C:\\SCANS", "C:\\SCANS\\", "PAGE.TIF"},
        {"C:\\PAGE.TIF", "C:\\", "C:\\", "PAGE.TIF"},
        {"\\PAGE.TIF", "\\", "\\", "PAGE.TIF"},
        {"PAGE.TIF", "", "", "PAGE.TIF"},
    };
    for (int keep : {0, 1}) {
        HST_SetSplitKeepsSeparator(keep);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.path) + (keep ? " keeps" : " drops"));
            // Both buffers start as "x", so an empty directory in the last row shows that the call
            // wrote its result and did not just leave the buffer alone.
            char directory[257] = "x", name[257] = "x";
            EXPECT_EQ(FLR_SplitPath(c.path, directory, name), 0);
            EXPECT_STREQ(directory, keep ? c.with : c.without);
            EXPECT_STREQ(name, c.name);
        }
    }
}

}  // namespace
