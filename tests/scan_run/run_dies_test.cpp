// A scan run whose program dies: what the INI file holds then, and what the next
// run does with a name the dead run handed out already.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "host_process.h"
#include "temp_files.h"

namespace testsupport {
namespace {

int CountFiles(const std::string& folder) {
    int n = 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*.TIF").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
}

class RunDies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.Ok());
        ASSERT_TRUE(CreateDirectoryA(scans_.c_str(), nullptr));
        // A feeder that does not run out before the program is ended.
        std::string text = "[Scan]\r\nScanDriver=vscan.dll\r\nScannerType=VSCAN\r\nDialogTemplate=1\r\n"
                           "ImageIgnore=ON\r\nBilevelFormat=1001\r\nBilevelSaveExt=TIF\r\nReview=OFF\r\n"
                           "SavePath=" + scans_ + "\\\r\nFileName=SCAN0000\r\nAutoName=ON\r\n"
                           "FileTemplate=SCAN####\r\nTemplateValues=0000\r\n"
                           "[VirtualScanner]\r\nScanner=1\r\nSource=TestPage\r\nTestPages=9999\r\n"
                           "Color=Bilevel\r\nResolution=100\r\nDelivery=Memory\r\n";
        ASSERT_TRUE(WriteTextFile(ini_, text));
        FlushProfileCache(ini_);
    }

    std::string IniValue(const char* key) {
        FlushProfileCache(ini_);
        char value[129] = "";
        GetPrivateProfileStringA("Scan", key, "", value, sizeof value, ini_.c_str());
        return value;
    }

    TempDir dir_;
    std::string ini_ = dir_.File("scan.ini"), scans_ = dir_.File("scans");
};

// The program is ended from outside in the middle of a batch. The next run may
// hand out a name again only where that name's page is on disk: the existing-file
// question comes up, and the page stays as the dead run wrote it.
TEST_F(RunDies, AReusedNameMeetsTheExistingFileQuestion) {
    const int pages = 40;
    HostRun dead = RunScanHost(ini_, "vscan.dll", "open\nexpect-window\ncheck 10005 on\nclick 10000\nwait 60000\n",
                               dir_.Path(), scans_, [&](HANDLE process) {
                                   for (int i = 0; i < 3000 && CountFiles(scans_) < pages; ++i) Sleep(10);
                                   TerminateProcess(process, 9);
                               });
    ASSERT_EQ(dead.exitCode, 9u) << dead.out;
    int written = CountFiles(scans_);
    ASSERT_GE(written, pages) << dead.out;
    // The dead run's INI file names the next page; every name below it is taken.
    std::string values = IniValue("TemplateValues");
    // Each write of a key rewrites the whole file: one in 16 pages, about a millisecond.
    if (IniValue("FileTemplate").empty()) GTEST_SKIP() << "the program was ended while it rewrote the INI file";
    ASSERT_EQ(values.size(), 4u) << values;
    int next = atoi(values.c_str());
    EXPECT_LE(next, written);
    for (int i = 0; i < next; ++i) {
        char name[16];
        snprintf(name, sizeof name, "SCAN%04d.TIF", i);
        EXPECT_TRUE(FileExists(scans_ + "\\" + name)) << name;
    }
    if (next == written) return;  // no name is handed out again

    std::string reused = scans_ + "\\SCAN" + values + ".TIF", before;
    ASSERT_TRUE(ReadWholeFile(reused, &before));
    HostRun again = RunScanHost(ini_, "vscan.dll",
                                "open\nexpect-window\ncheck 10005 off\nanswer 2\nclick 10000\nwait-idle\n"
                                "close\nexpect-closed\n",
                                dir_.Path(), scans_);
    EXPECT_EQ(again.exitCode, 0u) << again.out;
    // The question is the Save As dialog, here cancelled.
    EXPECT_NE(DialogLines(again.out).find("dialog: \"Save As\""), std::string::npos) << again.out;
    std::string after;
    ASSERT_TRUE(ReadWholeFile(reused, &after));
    EXPECT_TRUE(after == before);
    EXPECT_EQ(CountFiles(scans_), written);
}

}  // namespace
}  // namespace testsupport
