// Deskew in real scan runs: a turned page levelled on its way to the document,
// and what happens to the page when the deskewed copy cannot be placed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "deskew.h"
#include "dialog_answerer.h"
#include "run_steps.h"
#include "scan_run_fixture.h"

namespace testsupport {
namespace {

class Deskew : public TiffRunTest {};

// A PBM (P4) file as an image; empty when it is none.
Image ReadPbm(const std::string& bytes) {
    Image im;
    unsigned w = 0, h = 0;
    int used = 0;
    if (sscanf(bytes.c_str(), "P4 %u %u%n", &w, &h, &used) != 2 || used <= 0) return im;
    size_t at = static_cast<size_t>(used) + 1;
    im.width = w;
    im.height = h;
    if (bytes.size() < at + im.RowBytes() * h) return Image();
    im.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + im.RowBytes() * h));
    return im;
}

double SkewOf(const Image& im) {
    deskew::Bitmap page;
    page.Width = im.width;
    page.Height = im.height;
    page.Stride = static_cast<uint32_t>(im.RowBytes());
    page.Rows = im.pixels;
    return deskew::EstimateSkewDegrees(page);
}

// ImageMagick's own measure of a file's first page's skew, in degrees; NaN when it gives none.
double MagickSkewOf(const std::string& path, const char* coder = "") {
    NativeResult r = RunNative("convert " + ShellQuote(coder + UnixPathOf(path) + "[0]") +
                               " -deskew 40% -format '%[deskew:angle]' info:");
    double angle = 0;
    if (!r.ran || r.exitCode != 0 || sscanf(r.out.c_str(), "%lf", &angle) != 1) return std::nan("");
    return angle;
}

// Opens the page's file for reading only, sharing nothing but reading, as soon as the scan dialog shows the
// next name, that is after the page was accepted and before it is deskewed.
struct PageHolder {
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    WNDPROC previous = nullptr;
};

PageHolder* g_holder;

// The host file operations (HST_FileOperations) since `from` characters of its log,
// renames and deletions only, upper-cased.
std::vector<std::string> RenamesAndDeletions(int from) {
    std::vector<char> text(static_cast<size_t>(HST_FileOperations(nullptr, 0)) + 1);
    HST_FileOperations(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> out;
    std::string all(text.data());
    for (size_t at = static_cast<size_t>(from); at < all.size();) {
        size_t end = all.find('\n', at);
        std::string line = Upper(all.substr(at, end - at));
        if (line.rfind("RENAME ", 0) == 0 || line.rfind("DELETE ", 0) == 0) out.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// The dialog's name field hears from the module between a page's save and its
// deskew: the first message it gets once the page is on disk, complete, holds it open.
LRESULT CALLBACK HoldPageOnNameShown(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_holder->handle == INVALID_HANDLE_VALUE)
        g_holder->handle =
            CreateFileA(g_holder->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    return CallWindowProcA(g_holder->previous, w, m, wp, lp);
}

TEST_F(Deskew, DeskewLevelsAPageTurnedByThreeDegrees) {
    // The sample page, smaller, turned clockwise by 3 degrees by ImageMagick.
    std::string turned = dir_.File("turned.pbm");
    NativeResult made = RunNative("convert " + ShellQuote(std::string(DOCS_FIXTURE_PAGES) + "/a4_text_300dpi.pbm") +
                                  " -scale 30% -background white -rotate 3 -threshold 50% " +
                                  ShellQuote("pbm:" + UnixPathOf(turned)));
    ASSERT_TRUE(made.ran) << made.why;
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Image page = ReadPbm(Bytes(turned));
    // Judged by ImageMagick as well as by the module's own estimator.
    EXPECT_NEAR(std::fabs(MagickSkewOf(turned)), 3.0, 0.3);
    DeleteFileA(turned.c_str());
    ASSERT_GT(page.width, 0u);
    double before = SkewOf(page);
    EXPECT_NEAR(before, 3.0, 0.3);
    std::string why, g4 = NativeG4(page, dir_, &why);
    ASSERT_FALSE(g4.empty()) << why;
    DeleteFileA(dir_.File("native.pbm").c_str());
    DeleteFileA(dir_.File("native.tif").c_str());

    struct Case {
        const char* ini;
        const char* file;
        const char* coder;
    } cases[] = {
        {"", "TURNED.TIF", ""},
        {"BilevelFormat=1000\r\nBilevelSaveExt=MIL\r\n", "TURNED.MIL", "cals:"},
    };
    // A file of the user's under the name the deskewed copy once took, read-only.
    std::string usersFile = dir_.File("temp.tmp"), usersBytes = "the user's own notes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(WriteTextFile(usersFile, usersBytes));
        ASSERT_TRUE(SetFileAttributesA(usersFile.c_str(), FILE_ATTRIBUTE_READONLY));
        HWND dialog = Start(std::string(c.ini) + "AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        int operations = HST_FileOperations(nullptr, 0);
        PressScan(dialog);
        EXPECT_EQ(Bytes(usersFile), usersBytes);
        SetFileAttributesA(usersFile.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(DeleteFileA(usersFile.c_str()));
        // Through the host's file layer: the page steps aside, the copy takes its name,
        // then the page as scanned goes.
        std::string target = Upper(dir_.File(c.file));
        std::vector<std::string> ops = RenamesAndDeletions(operations);
        ASSERT_EQ(ops.size(), 3u) << Joined(ops);
        EXPECT_EQ(ops[0].rfind("RENAME " + target + " > ", 0), 0u) << ops[0];
        std::string aside = ops[0].substr(("RENAME " + target + " > ").size());
        aside = aside.substr(0, aside.find(" = "));
        EXPECT_EQ(ops[0].substr(ops[0].size() - 4), " = 0") << ops[0];
        EXPECT_NE(ops[1].find(" > " + target + " = 0"), std::string::npos) << ops[1];
        EXPECT_EQ(ops[2], "DELETE " + aside + " = 0");
        EXPECT_EQ(Documents(), std::vector<std::string>{c.file}) << Joined(Documents());
        Image level = ReadPbm(PagePixels(dir_.File(c.file), 0, c.coder));
        ASSERT_EQ(level.width, page.width);
        ASSERT_EQ(level.height, page.height);
        EXPECT_LT(std::fabs(SkewOf(level)), 0.3) << "skew before " << before;
        EXPECT_LT(std::fabs(MagickSkewOf(dir_.File(c.file), c.coder)), 0.5);
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(ErrorLines(), "");
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File(c.file).c_str());
        NextCase();
    }
    // The deskewed copy cannot take the page's place: the page stays as scanned.
    {
        HWND dialog = Start("AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        PageHolder holder;
        holder.path = dir_.File("TURNED.TIF");
        g_holder = &holder;
        HWND field = GetDlgItem(dialog, kCtlFileName);
        holder.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HoldPageOnNameShown)));
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        PressScan(dialog);
        SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(holder.previous));
        ASSERT_NE(holder.handle, INVALID_HANDLE_VALUE);
        CloseHandle(holder.handle);
        g_holder = nullptr;
        EXPECT_EQ(Bytes(dir_.File("TURNED.TIF")).substr(246), g4);
        EXPECT_EQ(Documents(), std::vector<std::string>{"TURNED.TIF"}) << Joined(Documents());
        EXPECT_NE(Upper(ErrorLines()).find(Upper(dir_.File("TURNED.TIF"))), std::string::npos) << Log();
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("TURNED.TIF").c_str());
        DeleteFileA(log_.c_str());
        NextCase();
    }
    // The copy cannot take the name the page stepped aside from: the page goes back, whole.
    {
        HWND dialog = Start("AutoName=OFF\r\nFileName=TURNED\r\nAutoDeskew=ON\r\n");
        ASSERT_NE(dialog, nullptr);
        QueuePage(kStatusPage, g4, kKindInMemory, -1, page.width, page.height);
        HST_FailRenameAt(2);
        int operations = HST_FileOperations(nullptr, 0);
        PressScan(dialog);
        EXPECT_EQ(Bytes(dir_.File("TURNED.TIF")).substr(246), g4);
        EXPECT_EQ(Documents(), std::vector<std::string>{"TURNED.TIF"}) << Joined(Documents());
        std::vector<std::string> ops = RenamesAndDeletions(operations);
        ASSERT_EQ(ops.size(), 4u) << Joined(ops);
        EXPECT_NE(ops[1].find(" = 5"), std::string::npos) << ops[1];
        EXPECT_NE(ops[2].find(" > " + Upper(dir_.File("TURNED.TIF")) + " = 0"), std::string::npos) << ops[2];
        EXPECT_EQ(ops[3].rfind("DELETE ", 0), 0u) << ops[3];
        EXPECT_NE(ErrorLines(), "");
        EXPECT_EQ(Host().NotifyPages, 1);
        EXPECT_EQ(Close(), 0);
        DeleteFileA(dir_.File("TURNED.TIF").c_str());
        DeleteFileA(log_.c_str());
        NextCase();
    }
    // A level page is left as the module wrote it.
    HWND dialog = Start("AutoName=OFF\r\nFileName=LEVEL\r\nAutoDeskew=ON\r\n");
    ASSERT_NE(dialog, nullptr);
    QueueSheet(0);
    PressScan(dialog);
    EXPECT_EQ(Bytes(dir_.File("LEVEL.TIF")).substr(246), g4_[0]);
    ExpectSheets(dir_.File("LEVEL.TIF"), {0});
    EXPECT_EQ(Close(), 0);
}

}  // namespace
}  // namespace testsupport
