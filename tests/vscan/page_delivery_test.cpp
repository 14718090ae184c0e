// Page requests as the scan sequence makes them (ordinals 10, 20, 11, 18,
// 19, 12): what the pages hold, how they travel, and every status a test
// can script.
#include <cstring>
#include <string>
#include <vector>

#include "bilevel_check.h"
#include "dialog_answerer.h"
#include "native_command.h"
#include "vscan_library.h"

namespace vscantest {
namespace {

using testsupport::FileExists;

// Builds driver settings and page files for the tests below. Pages are put into pages_, Configure
// hands over the text that Folder makes, and OpenScanner loads the stack; Request then fetches one
// page, which stays valid until EndPage.
class Pages_ : public VscanTest {
protected:
    // Grayscale, so that pages come back byte for byte; bilevel pages have a test of their own.
    std::string Folder(const std::string& extra = "") {
        return "Source=Folder\r\nPageFolder=" + pages_ + "\r\nColor=Grayscale\r\n" + extra;
    }
    // Status and sheet of each of `n` requests, as "0 a.pgm|7|1".
    std::string Run(int n) {
        // Every request is followed by EndPage, refused ones as well, as page data must be
        // released before the next page. A status without a sheet is written as the bare number.
        std::string out;
        for (int i = 0; i < n; ++i) {
            Delivery d = Request();
            out += (i ? "|" : "") + std::to_string(d.status) + (d.sheet.empty() ? "" : " " + d.sheet);
            drv_.EndPage();
        }
        return out;
    }
    void AddPages(std::initializer_list<const char*> names) {
        uint8_t seed = 0;
        // The seed grows by 40 before each use, so the first page has 40, the second 80 and so on.
        // The pages thus differ in content, and a test can rebuild one of them from its place in
        // the list.
        for (const char* name : names) AddPage(name, PgmBytes(4, 3, Gradient(4, 3, seed += 40)));
    }
};

TEST_F(Pages_, AGrayscalePageTravelsWholeInBlocksOrAsAFile) {
    const uint32_t w = 37, h = 23;
    const std::vector<uint8_t> px = Gradient(w, h, 5);
    AddPage("page1.pgm", PgmBytes(w, h, px));
    struct Case {
        const char* delivery;
        uint32_t kind;
        // The page has 37 * 23 = 851 bytes. At 100 bytes a block that is eight full blocks and one
        // of 51, so nine calls. Blocks are not cut at row ends: two whole rows each would take
        // twelve.
        size_t calls;
    } cases[] = {{"Memory", kPageInMemory, 1}, {"Blocks", kPageInMemory, 9}, {"File", kPageDriverFile, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delivery);
        ASSERT_EQ(
            Configure(Folder("Resolution=200\r\nBlockSize=100\r\nDelivery=" + std::string(c.delivery) + "\r\n"), 90),
            1);
        ASSERT_TRUE(OpenScanner());
        Delivery d = Request();
        EXPECT_EQ(d.status, 0);
        EXPECT_EQ(d.page.Width, w);
        EXPECT_EQ(d.page.Height, h);
        EXPECT_EQ(d.page.Resolution, 200u);
        EXPECT_EQ(d.page.BitLayout, kLayoutGray);
        EXPECT_EQ(d.page.Kind, c.kind);
        EXPECT_EQ(d.sheet, "page1.pgm");
        EXPECT_EQ(d.bytes, px);
        ASSERT_EQ(d.blocks.size(), c.calls);
        uint32_t total = 0;
        for (size_t i = 0; i < d.blocks.size(); ++i) {
            // 4 says that more of the same page follows, 0 that it is complete.
            EXPECT_EQ(d.statuses[i], i + 1 < d.blocks.size() ? 4 : 0);
            if (c.calls > 1) {
                EXPECT_LE(d.blocks[i], 100u);
            }
            total += d.blocks[i];
        }
        // For a page in a file the calls do not carry the pixels, so their sum means something
        // only in memory.
        if (c.kind == kPageInMemory) {
            EXPECT_EQ(total, w * h);
        }
        if (c.kind == kPageDriverFile) {
            // For this kind Data points to the file's name and not to pixels.
            std::string file = static_cast<const char*>(d.page.Data);
            TiffFile tiff = ReadTiff(file);
            ASSERT_TRUE(tiff.ok);
            // All pixels sit in one strip: 278, the rows per strip, is the full height, and 279,
            // the strip's byte count, is 37 * 23 = 851. Compression 1 is none, and photometric 1
            // makes 0 black.
            const std::pair<uint16_t, uint32_t> tags[] = {{256, w}, {257, h}, {258, 8}, {259, 1},
                                                          {262, 1}, {274, 8}, {278, h}, {279, w * h}};
            for (const auto& t : tags) EXPECT_EQ(tiff.tags[t.first], t.second) << "tag " << t.first;
            // A second reader checks the file apart from ReadTiff. It runs natively, so it needs
            // the path in Unix form.
            testsupport::NativeResult info =
                testsupport::RunNative("tiffinfo " + testsupport::ShellQuote(testsupport::UnixPathOf(file)));
            ASSERT_TRUE(info.ran) << info.why;
            EXPECT_EQ(info.exitCode, 0) << info.err;
            for (const char* line : {"Image Width: 37 Image Length: 23", "Bits/Sample: 8", "Compression Scheme: None",
                                     "Photometric Interpretation: min-is-black", "Resolution: 200, 200 pixels/inch"})
                EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
            // Released, the driver's own file goes.
            drv_.EndPage();
            // The file lasts until the page is released; whoever wants to keep it has to copy or
            // move it before EndPage.
            EXPECT_FALSE(FileExists(file));
        }
        drv_.Close();
    }
}

TEST_F(Pages_, AFileTheModuleMovedAwayIsLeftAlone) {
    AddPages({"a.pgm"});
    ASSERT_EQ(Configure(Folder("Delivery=File\r\n")), 1);
    ASSERT_TRUE(OpenScanner());
    Delivery d = Request();
    ASSERT_EQ(d.page.Kind, kPageDriverFile);
    // This is the driver's own buffer, reached through the page record, so a change made here is
    // what the driver sees in EndPage.
    char* name = static_cast<char*>(d.page.Data);
    std::string target = dir_.File("final.tif");
    ASSERT_TRUE(MoveFileA(name, target.c_str()));
    // The module writes the final name, at most 128 characters, into the buffer.
    ASSERT_LE(target.size(), 128u);
    // The extra byte copies the terminator.
    memcpy(name, target.c_str(), target.size() + 1);
    drv_.EndPage();
    // EndPage finds a name in the buffer that the module has put there, and that file must outlive
    // the page.
    EXPECT_TRUE(FileExists(target));
    // a.pgm was the first page added, hence the seed of 40.
    EXPECT_EQ(ReadTiff(target).strip, Gradient(4, 3, 40));
}

TEST_F(Pages_, TheFeederTakesFolderPagesInNameOrderThenRunsEmpty) {
    // Added out of order, with one name in capitals. Sorting by plain character codes would put
    // B.PGM first; the expected order ignores case.
    AddPages({"c.pgm", "a.pgm", "B.PGM"});
    AddPage("notes.txt", "not a page");
    // A folder whose name ends like a page file must not be taken for a page, nor must the text
    // file above.
    ASSERT_TRUE(CreateDirectoryA((pages_ + "\\d.pgm").c_str(), nullptr));
    struct Case {
        const char* settings;
        const char* sequence;
    } cases[] = {
        {"Scanner=1\r\n", "0 a.pgm|0 B.PGM|0 c.pgm|1"},
        {"Scanner=1\r\nReverseOrder=ON\r\n", "0 c.pgm|0 B.PGM|0 a.pgm|1"},
        {"Scanner=0\r\n", "0 a.pgm|0 a.pgm|0 a.pgm|0 a.pgm"},  // the flatbed scans its glass again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(Folder(c.settings)), 1);
        ASSERT_TRUE(OpenScanner());
        // Three pages and four requests: the feeder answers the fourth with 1, while the flatbed
        // has no end.
        EXPECT_EQ(Run(4), c.sequence);
        drv_.Close();
        // Opening again loads the feeder again.
        ASSERT_TRUE(OpenScanner());
        // Compares with the first entry of the sequence, the text before the first bar, so the
        // stack starts over instead of going on as empty.
        EXPECT_EQ(Run(1), std::string(c.sequence).substr(0, std::string(c.sequence).find('|')));
        drv_.Close();
    }
}

TEST_F(Pages_, AnEmptyFolderIsAnEmptyFeederAndAMissingOneAFault) {
    std::string bad = dir_.File("bad.pgm");
    ASSERT_TRUE(testsupport::WriteTextFile(bad, "P5\n4 4\n255\n"));  // no pixels
    struct Case {
        std::string folder;
        const char* status;
        std::string box;  // the driver's own, or none
    } cases[] = {
        {pages_, "1", ""},  // no sheet: the module tells the operator
        {dir_.File("missing"), "3", "No stack of pages is loaded: the page folder " + dir_.File("missing") +
                                        " cannot be read."},
        {"", "3", "No stack of pages is loaded: no page folder is set."},
    };
    for (const Case& c : cases) {
        // Opening succeeds in each case, with either scanner; the trouble shows at the first page
        // request.
        for (const char* scanner : {"Scanner=0\r\n", "Scanner=1\r\n"}) {
            SCOPED_TRACE(c.folder + " " + scanner);
            ASSERT_EQ(Configure("Source=Folder\r\nPageFolder=" + c.folder + "\r\n" + scanner), 1);
            ASSERT_TRUE(OpenScanner());
            testsupport::DialogAnswerer boxes;
            if (!c.box.empty()) boxes.ExpectBox("Virtual Scanner", c.box, IDOK);
            EXPECT_EQ(Run(1), c.status);
            // Checks that a fault brings one box and that the empty folder brings none.
            EXPECT_EQ(boxes.Count(), c.box.empty() ? 0u : 1u);
            drv_.Close();
        }
    }
    // A page file that cannot be read is named.
    ASSERT_EQ(Configure("Source=Folder\r\nScanner=1\r\nPageFolder=" + dir_.Path() + "\r\n"), 1);
    ASSERT_TRUE(OpenScanner());
    testsupport::DialogAnswerer boxes;
    // The folder is now the parent one, where bad.pgm is the page file the feeder comes to; its
    // header promises 16 pixels that are not there.
    boxes.ExpectBox("Virtual Scanner", "The page file " + bad + " cannot be read.", IDOK);
    EXPECT_EQ(Run(1), "3");
    drv_.Close();
}

TEST_F(Pages_, TestPagesHaveThePageSizeAtTheResolution) {
    struct Case {
        const char* settings;
        // Paper size times resolution, rounded to the nearest pixel. A4 is 210 mm wide: 210 / 25.4
        // * 300 = 2480.3, so 2480, and its 297 mm give 3507.9, so 3508. Legal at 75 dpi is 8.5 *
        // 75 = 637.5, rounded up to 638.
        uint32_t width, height;
    } cases[] = {
        {"PageSize=Auto\r\nResolution=100\r\n", 850, 1100},  // Letter when the sheet has no size of its own
        {"PageSize=A4\r\nResolution=300\r\n", 2480, 3508},
        {"PageSize=Legal\r\nResolution=75\r\n", 638, 1050},
        {"PageSize=A5\r\nResolution=150\r\n", 874, 1240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(std::string("Source=TestPage\r\nColor=Grayscale\r\n") + c.settings), 1);
        ASSERT_TRUE(OpenScanner());
        Delivery d = Request();
        ASSERT_EQ(d.status, 0);
        EXPECT_EQ(d.page.Width, c.width);
        EXPECT_EQ(d.page.Height, c.height);
        ASSERT_EQ(d.bytes.size(), static_cast<size_t>(c.width) * c.height);
        EXPECT_EQ(d.bytes[0], 0);  // the frame
        // The pixel in the middle of the page is white, so the page is not just one black area.
        EXPECT_EQ(d.bytes[static_cast<size_t>(c.height / 2) * c.width + c.width / 2], 255);
        EXPECT_EQ(d.sheet, "Test page 1");
        drv_.Close();
    }
    ASSERT_EQ(Configure("Scanner=1\r\nSource=TestPage\r\nTestPages=2\r\nResolution=75\r\n"), 1);
    ASSERT_TRUE(OpenScanner());
    // TestPages sets how many sheets the feeder holds, so the third request finds it empty.
    EXPECT_EQ(Run(3), "0 Test page 1|0 Test page 2|1");
}

TEST_F(Pages_, APageSizeCropsOrPadsAFolderPage) {
    const std::vector<uint8_t> px = Gradient(10, 6, 1);
    AddPage("small.pgm", PgmBytes(10, 6, px));
    ASSERT_EQ(Configure(Folder("PageSize=A5\r\nResolution=75\r\n")), 1);
    ASSERT_TRUE(OpenScanner());
    Delivery d = Request();
    ASSERT_EQ(d.status, 0);
    // A5 at 75 dpi: 148 mm give 437 pixels and 210 mm give 620.
    ASSERT_EQ(d.page.Width, 437u);
    ASSERT_EQ(d.page.Height, 620u);
    // Rows are 437 bytes apart in the result and 10 in the source. The sheet keeps its size and
    // lies in the top left corner.
    for (uint32_t y = 0; y < 6; ++y) EXPECT_EQ(0, memcmp(&d.bytes[y * 437], &px[y * 10], 10)) << "row " << y;
    // The first pixel to the right of the sheet and, below, the first one under it: the padding is
    // white.
    EXPECT_EQ(d.bytes[10], 255);
    EXPECT_EQ(d.bytes[6 * 437], 255);
}

TEST_F(Pages_, LevelsChangeThePixels) {
    AddPage("levels.pgm", PgmBytes(4, 1, {0, 100, 200, 255}));
    struct Case {
        const char* settings;
        // Brightness adds its distance from 128: 148 adds 20, and 255 stays at the limit. Contrast
        // scales the distance from 128 by its value over 128: with 64 it is halved, so 100 becomes
        // 128 - 14 = 114 and 255 becomes 191. Negative subtracts each pixel from 255.
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"", {0, 100, 200, 255}},
        {"Brightness=148\r\n", {20, 120, 220, 255}},
        {"Contrast=64\r\n", {64, 114, 164, 191}},
        {"Negative=ON\r\n", {255, 155, 55, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(Folder(c.settings)), 1);
        ASSERT_TRUE(OpenScanner());
        EXPECT_EQ(Request().bytes, c.pixels);
        drv_.Close();
    }
}

// A script entry is the number of a request and the status it gets. A scripted status takes no
// sheet from the feeder, so the page comes with the next request; 5 is the exception and delivers
// its page. The two scripts count apart: in the last case the refused Prepare is no scan request,
// so ScanStatus 2:1 hits the third request of the run, which is the second to reach ScanPage.
TEST_F(Pages_, ScriptsAnswerAnyStatusAtAnyRequest) {
    AddPages({"a.pgm", "b.pgm", "c.pgm", "d.pgm"});
    struct Case {
        const char* settings;
        const char* sequence;
    } cases[] = {
        {"ScanStatus=2:7\r\n", "0 a.pgm|7|0 b.pgm"},
        {"ScanStatus=1:5\r\n", "5 a.pgm|0 b.pgm|0 c.pgm"},  // settings changed: the page comes all the same
        {"ScanStatus=1:3, 2:6, 3:8\r\n", "3|6|8|0 a.pgm"},
        {"ScanStatus=2:-1\r\n", "0 a.pgm|-1|0 b.pgm"},
        {"ScanStatus=1:0,2:4\r\n", "0 a.pgm|0 b.pgm"},  // statuses that would mislead are not scripted
        {"PrepareStatus=2:6\r\n", "0 a.pgm|6|0 b.pgm"},
        {"PrepareStatus=1:4\r\n", "4|0 a.pgm"},
        {"ScanStatus=2:1\r\nPrepareStatus=1:2\r\n", "2|0 a.pgm|1|0 b.pgm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(Folder(std::string("Scanner=1\r\n") + c.settings)), 1);
        ASSERT_TRUE(OpenScanner());
        int n = 1;
        // One request for each entry, which is one more than there are bars.
        for (const char* p = c.sequence; *p; ++p) n += *p == '|';
        EXPECT_EQ(Run(n), c.sequence);
        drv_.Close();
    }
}

TEST_F(Pages_, AbortEndsTheNextRequestAndKeepsThePageInHand) {
    const std::vector<uint8_t> px = Gradient(37, 23, 9);
    AddPage("a.pgm", PgmBytes(37, 23, px));
    AddPage("b.pgm", PgmBytes(37, 23, px));
    AddPage("c.pgm", PgmBytes(37, 23, px));
    struct Case {
        const char* settings;
        // The status of the request after an abort is 2 unless AbortStatus names another.
        int32_t afterAbort;
    } cases[] = {{"", 2}, {"AbortStatus=6\r\n", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(Folder(std::string("Scanner=1\r\n") + c.settings)), 1);
        ASSERT_TRUE(OpenScanner());
        // Stopped while the module still holds page a: its data stays until released.
        Delivery a = Request();
        ASSERT_EQ(a.status, 0);
        drv_.Abort();
        // Reads the driver's memory after the abort. Releasing it in Abort instead of EndPage
        // would pull the page away from a module still working on it.
        EXPECT_EQ(0, memcmp(a.page.Data, px.data(), px.size()));
        drv_.EndPage();
        // The aborted request takes no sheet, so b.pgm comes with the one after it.
        EXPECT_EQ(Run(2), std::to_string(c.afterAbort) + "|0 b.pgm");
        drv_.Close();
    }

    // Stopped between blocks: the rest of the page never comes.
    ASSERT_EQ(Configure(Folder("Scanner=1\r\nDelivery=Blocks\r\nBlockSize=100\r\n")), 1);
    ASSERT_TRUE(OpenScanner());
    RasterPage page{};
    // Calls the two steps by hand, since Request would fetch all the blocks and leave no gap for
    // the abort.
    ASSERT_EQ(drv_.Prepare(params_, kDriverParameterCount), 0);
    ASSERT_EQ(drv_.ScanPage(&page, params_, 1), 4);
    drv_.Abort();
    // The abort is reported where the second block would have come.
    EXPECT_EQ(drv_.ScanPage(&page, params_, 1), 2);
    // Page a is given up, not resumed: the next request starts with the next sheet.
    EXPECT_EQ(Run(1), "0 b.pgm");
}

// The fixture pages through ordinal 11 in the scanner's default black and
// white: Group 4 data, MSB first (BitLayout 1), that decodes to their pixels.
TEST_F(Pages_, BilevelPagesTravelAsGroup4WholeInBlocksOrAsAFile) {
    const std::vector<std::string> names = FixturePageNames();
    // Fails early on an empty or missing fixture folder, where the loops below would have nothing
    // to check.
    ASSERT_GE(names.size(), 10u) << FixturePagesFolder();
    struct Case {
        const char* delivery;
        uint32_t kind;
    } cases[] = {{"Memory", kPageInMemory}, {"Blocks", kPageInMemory}, {"File", kPageDriverFile}};
    const size_t block = 4096;
    // The three lists run in step: entry i of each belongs to the same page and delivery.
    std::vector<DecodeJob> jobs;
    std::vector<Bilevel> sheets;
    std::vector<std::string> labels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delivery);
        ASSERT_EQ(Configure("Source=Folder\r\nPageFolder=" + FixturePagesFolder() + "\r\nBlockSize=" +
                            std::to_string(block) + "\r\nDelivery=" + c.delivery + "\r\n"),
                  1);
        int32_t type = 0;
        ASSERT_NE(drv_.RasterType(&type), 0);
        // The type is read with no Color setting, so this checks the default, on which the Group 4
        // form of the pages depends.
        EXPECT_EQ(type, 1);
        ASSERT_TRUE(OpenScanner());
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            Bilevel sheet;
            std::string why;
            ASSERT_TRUE(ReadFixturePage(name, &sheet, &why)) << why;
            Delivery d = Request();
            ASSERT_EQ(d.status, 0);
            EXPECT_EQ(d.sheet, name);
            EXPECT_EQ(d.page.Kind, c.kind);
            EXPECT_EQ(d.page.BitLayout, kLayoutBilevel);
            EXPECT_EQ(d.page.Width, sheet.Width);
            EXPECT_EQ(d.page.Height, sheet.Height);
            EXPECT_EQ(d.page.Resolution, 300u);
            ASSERT_FALSE(d.bytes.empty());
            // Rounds up to whole blocks: 10000 bytes give (10000 + 4095) / 4096 = 3 calls.
            const size_t calls = std::string(c.delivery) == "Blocks" ? (d.bytes.size() + block - 1) / block : 1;
            ASSERT_EQ(d.blocks.size(), calls);
            for (size_t i = 0; i + 1 < calls; ++i) {
                EXPECT_EQ(d.statuses[i], 4);
                // Every block but the last is full, unlike the last one, which takes the rest.
                EXPECT_EQ(d.blocks[i], block);
            }
            // DataSize describes the last call and not the page: of 10000 bytes in three blocks it
            // is 10000 - 2 * 4096 = 1808. A file comes in one call and counts whole.
            const size_t last = c.kind == kPageDriverFile ? d.bytes.size() : d.bytes.size() - (calls - 1) * block;
            EXPECT_EQ(d.page.DataSize, last);

            // A copy of the driver's own TIFF file, which goes with the page, or
            // the data in memory put into one; decoded once every page is in.
            const std::string file = dir_.File("page" + std::to_string(jobs.size()) + ".tif");
            // EndPage deletes the driver's file, so the copy has to be made before it.
            if (c.kind == kPageDriverFile)
                ASSERT_TRUE(CopyFileA(static_cast<const char*>(d.page.Data), file.c_str(), TRUE));
            else
                ASSERT_TRUE(testsupport::WriteTextFile(file, G4Tiff(sheet.Width, sheet.Height, d.bytes)));
            jobs.push_back({file, sheet.Width, sheet.Height});
            sheets.push_back(sheet);
            labels.push_back(std::string(c.delivery) + " " + name);
            drv_.EndPage();
        }
        // The stack held exactly the fixture pages, with none left over.
        EXPECT_EQ(Run(1), "1");
        drv_.Close();
    }
    // Decoding waits until all pages are in because it starts a shell, and one start serves every
    // job.
    const std::vector<Decoded> decoded = DecodeNatively(jobs, dir_.Path());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(labels[i]);
        ASSERT_TRUE(decoded[i].ok) << decoded[i].why;
        EXPECT_EQ(FirstDifference(sheets[i], decoded[i].bits), "");
    }
}

TEST_F(Pages_, AnUnreadablePageFailsAndTheFeederMovesOn) {
    AddPage("a.pgm", "P5 4 3 255\n\x01\x02");  // truncated
    AddPage("b.pgm", PgmBytes(4, 3, Gradient(4, 3, 0)));
    AddPage("c.pgm", "P6 1 1 255\n\x01\x02\x03");  // colour is no page of this scanner
    ASSERT_EQ(Configure(Folder("Scanner=1\r\n")), 1);
    ASSERT_TRUE(OpenScanner());
    testsupport::DialogAnswerer boxes;  // each in the driver's own box, by its file
    boxes.ExpectBox("Virtual Scanner", "The page file " + pages_ + "\\a.pgm cannot be read.", IDOK);
    boxes.ExpectBox("Virtual Scanner", "The page file " + pages_ + "\\c.pgm cannot be read.", IDOK);
    // An unreadable sheet uses up its request with status 3 and leaves the feeder, so b.pgm
    // follows instead of the same fault again. After the fault of c.pgm the stack is empty and the
    // answer is 1.
    EXPECT_EQ(Run(4), "3|0 b.pgm|3|1");
}

TEST_F(Pages_, BlankPagesAreSkippedWhenAsked) {
    // 50 * 40 = 2000 pixels of 250: a light grey just below white still counts as blank.
    AddPage("a.pgm", PgmBytes(50, 40, std::vector<uint8_t>(2000, 250)));
    std::vector<uint8_t> dot(2000, 250);
    dot[1000] = dot[1001] = 0;  // two dark pixels in two thousand: not blank
    AddPage("b.pgm", PgmBytes(50, 40, dot));
    struct Case {
        const char* settings;
        // The feeder passes over a blank sheet within the same request, so b.pgm is the first
        // answer and no status tells of a.pgm. The flatbed has no other sheet to go on to and
        // reports 1.
        const char* sequence;
    } cases[] = {
        {"Scanner=1\r\n", "0 a.pgm|0 b.pgm|1"},
        {"Scanner=1\r\nSkipBlank=ON\r\n", "0 b.pgm|1"},
        {"Scanner=0\r\nSkipBlank=ON\r\n", "1"},  // the glass holds a blank sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_EQ(Configure(Folder(c.settings)), 1);
        ASSERT_TRUE(OpenScanner());
        int n = 1;
        for (const char* p = c.sequence; *p; ++p) n += *p == '|';
        EXPECT_EQ(Run(n), c.sequence);
        drv_.Close();
    }
}

// A page of strokes, a dot and specks: with the module's Despeckle on, the
// specks of one to three pixels a side go and every pixel of ink stays.
TEST_F(Pages_, DespeckleRemovesSpecksAndKeepsEveryInkPixel) {
    Bilevel ink;
    ink.Width = 61;
    ink.Height = 40;
    ink.Bits.assign(ink.Stride() * ink.Height, 0);
    // The byte is x / 8 within the row and the high bit is the first pixel: x = 10 sets 0x20 in
    // byte 1. A width of 61 gives rows of 8 bytes, whose last 3 bits stay 0 as the P4 form wants.
    auto Set = [](Bilevel& b, uint32_t x, uint32_t y) { b.Bits[y * b.Stride() + x / 8] |= 0x80 >> (x % 8); };
    auto Box = [&](Bilevel& b, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
        for (uint32_t j = y; j < y + h; ++j)
            for (uint32_t i = x; i < x + w; ++i) Set(b, i, j);
    };
    Box(ink, 4, 4, 1, 12);   // a stroke one pixel wide
    Box(ink, 4, 15, 8, 1);   // its foot: an L
    Box(ink, 20, 4, 4, 4);   // a full stop just larger than a speck
    Box(ink, 30, 4, 4, 1);   // a dash four pixels long
    Box(ink, 40, 4, 2, 20);  // a stroke, and a speck that touches it corner to corner
    // Touches the stroke only at the corner of its last pixel, (41, 23). It stays because pixels
    // that meet diagonally belong to one shape.
    Set(ink, 42, 24);
    // Everything added from here on is a speck, so ink without them is the result wanted with
    // Despeckle on.
    Bilevel page = ink;
    Set(page, 10, 30);             // 1 x 1
    Box(page, 20, 30, 2, 2);       // 2 x 2
    Box(page, 30, 30, 3, 3);       // 3 x 3
    // The three pixels meet only at corners. As one shape they span 3 x 3, which is still a speck.
    Set(page, 50, 4);              // a diagonal of three
    Set(page, 51, 5);
    Set(page, 52, 6);
    Set(page, 60, 39);             // in the last corner
    Box(page, 0, 0, 2, 1);         // on the first row
    std::string pbm = "P4\n" + std::to_string(page.Width) + " " + std::to_string(page.Height) + "\n";
    pbm.append(page.Bits.begin(), page.Bits.end());
    AddPage("specks.pbm", pbm);

    // The module hands its record over at loading (ordinal 13) and before every run (14).
    struct Step {
        int32_t despeckle;
        bool save;
        // Each way of handing over the record is tried with the switch off and then on. The third
        // step turns it off again after it was on, so a driver that kept the old value would fail
        // there.
        const Bilevel* want;
    } steps[] = {{0, false, &page}, {1, false, &ink}, {0, true, &page}, {1, true, &ink}};
    std::vector<DecodeJob> jobs;
    ASSERT_EQ(Configure("Source=Folder\r\nPageFolder=" + pages_ + "\r\n"), 1);
    for (const Step& step : steps) {
        record_.AutoDespeckle = step.despeckle;
        // Loading and saving must both make the driver take the switch from record_, which is set
        // just before.
        ASSERT_EQ(step.save ? SaveSettings() : drv_.Load(&record_, "VSCAN"), 1);
        ASSERT_TRUE(OpenScanner());
        Delivery d = Request();
        ASSERT_EQ(d.status, 0);
        const std::string file = dir_.File("despeckle" + std::to_string(jobs.size()) + ".tif");
        // Ordinal 11 gives bare Group 4 data without a header, so it is wrapped in a TIFF that the
        // decoder can read.
        ASSERT_TRUE(testsupport::WriteTextFile(file, G4Tiff(page.Width, page.Height, d.bytes)));
        jobs.push_back({file, page.Width, page.Height});
        drv_.EndPage();
        drv_.Close();
    }
    const std::vector<Decoded> decoded = DecodeNatively(jobs, dir_.Path());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(decoded[i].ok) << decoded[i].why;
        // One job was made for each step, in order, so the index leads to the page that step
        // wants.
        EXPECT_EQ(FirstDifference(*steps[i].want, decoded[i].bits), "");
    }
}

}  // namespace
}  // namespace vscantest
