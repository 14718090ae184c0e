/*
 * Checks raster saving by writing pages into a temporary directory and comparing the bytes on
 * disk, the failure reason returned and the files left behind. Most tests go through the Save
 * helper, which runs SaveRasterPage and reads the result back; the block tests drive
 * OpenDocumentPage, WriteDocumentData and CloseDocumentPage themselves, in that order. Settings(),
 * the log and the one open document page are state shared by the whole process, so the Raster
 * fixture resets them around each test. Further tests compare the bit reversal variants with their
 * table, hand the writer unreadable memory, let independent decoders read the output, and use a
 * full and a read-only volume.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog_answerer.h"
#include "dialogs/failure_report.h"
#include "dialogs/file_dialogs.h"
#include "settings/format_list.h"
#include "raster/bit_reverse.h"
#include "raster/raster_file.h"
#include "documents/page_save.h"
#include "documents/document_page.h"
#include "raster/raster_writer.h"
#include "raster/tiff_header.h"
#include "raster_fixture.h"
#include "settings/settings.h"
#include "support/log.h"
#include "support/wait_cursor.h"

using namespace testsupport;

namespace {

// Tests run in one process, so a setting or an open page left by one would reach the next. SetUp
// starts from zeroed settings and TearDown closes down what a test that stopped at an ASSERT may
// have left open.
class Raster : public ::testing::Test {
protected:
    void SetUp() override {
        ScanSettings& s = Settings();
        // Zero is the starting point the tests rely on: AutoName off, RasterRotation 0, no format
        // chosen. A test sets just what it needs to differ, and need not put it back.
        memset(&s, 0, sizeof s);
        s.ImageIgnore = 1;
        s.CurrentRasterType = 1;
        strcpy(s.CurrentSaveExt, "TIF");
        strcpy(s.SavePath, dir_.Path().c_str());
        ConfigureLog(dir_.File("scan.log").c_str(), "E", 0);
    }
    void TearDown() override {
        // DropDocumentPage returns 0 when no page is open, so the state is asked first. A page
        // left open would make the next test's OpenDocumentPage fail. dir_ is a member and
        // outlives TearDown, so both the page and the log are let go before the directory object
        // is destroyed.
        if (DocumentPageOpen()) DropDocumentPage();
        ConfigureLog("", "", 0);
    }
    std::string Read(const std::string& path) {
        std::string b;
        ReadWholeFile(path, &b);
        return b;
    }
    // Saves a page under name in the temp directory; the file's bytes. A failure's
    // reason is left in why_.
    std::string Save(RasterPage page, const char* name, int32_t format, int expect = 1) {
        // The name goes in through a writable buffer because a save can write the path finally
        // used back into it. With the terminator it must fit 129 bytes, as strcpy does not check.
        char buffer[129];
        strcpy(buffer, name);
        // Cleared first, so that a reason from an earlier Save in the same test cannot pass for
        // this one's.
        why_ = Failure();
        EXPECT_EQ(SaveRasterPage(&page, buffer, 0, format, why_), expect);
        // Reads from the SavePath in force, not from dir_, so the helper also works for tests that
        // point SavePath at another volume.
        return Read(std::string(Settings().SavePath) + "\\" + name);
    }
    TempDir dir_;
    Failure why_;
};

// The reason a step returned: its code and what the user is told of it. The
// documents layer shows no box itself: the tests that fail a step keep an
// answerer expecting none.
void ExpectFailure(const Failure& why, FailureCode code, const std::string& told) {
    // Compared as integers so that a mismatch prints the two codes as numbers.
    EXPECT_EQ(static_cast<int>(why.code), static_cast<int>(code));
    char text[kMessageBytes];
    FormatFailure(text, why);
    EXPECT_EQ(text, told);
}

TEST(BitReverse, TableReversesAndRestores) {
    EXPECT_EQ(BitReverseTable[0x01], 0x80);
    EXPECT_EQ(BitReverseTable[0x02], 0x40);
    EXPECT_EQ(BitReverseTable[0x03], 0xC0);
    EXPECT_EQ(BitReverseTable[0xF0], 0x0F);
    // Reversing twice must give the byte back, for example 0x03 to 0xC0 to 0x03. This covers all
    // 256 entries, which also proves that no two entries are equal.
    for (int n = 0; n < 256; ++n) ASSERT_EQ(BitReverseTable[BitReverseTable[n]], n);
}

TEST(BitReverse, EveryVariantMatchesTheTable) {
    typedef void (*Variant)(uint8_t*, const uint8_t*, uint32_t);
    // The usable flag is worked out on the running processor. Calling a variant whose instructions
    // the processor lacks would end the whole test program, so such a variant is passed over.
    const struct { const char* name; Variant fn; bool usable; } variants[] = {
        {"portable", ReverseBytesPortable, true},
        {"sse2", ReverseBytesSse2, ProcessorHasSse2()},
        {"ssse3", ReverseBytesSsse3, ProcessorHasSsse3()},
        {"avx2", ReverseBytesAvx2, ProcessorHasAvx2()},
        {"chosen", ReverseBytes, true},
    };
    uint8_t in[80];
    // 37 is odd, so the 80 inputs are all different, and a byte taken from the wrong position
    // shows up as a wrong value.
    for (int i = 0; i < 80; ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
    std::string missing;
    for (const auto& v : variants) {
        if (!v.usable) {
            missing += std::string(" ") + v.name;
            continue;
        }
        SCOPED_TRACE(v.name);
        // Lengths around the 16-byte steps, at every misalignment.
        for (uint32_t at = 0; at < 4; ++at) {
            // The largest case is offset 3 with 76 bytes, which ends at 79 and stays inside the
            // 80-byte buffers. A longer length added here needs larger buffers.
            for (uint32_t n : {0u, 1u, 3u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 63u, 64u, 65u, 76u}) {
                SCOPED_TRACE(testing::Message() << "at " << at << ", " << n << " bytes");
                uint8_t out[80];
                // The filler reveals writes outside the requested range. With at = 1 and n = 3,
                // bytes 1 to 3 must hold reversed input, while byte 0 and bytes 4 to 79 must still
                // be 0xEE.
                memset(out, 0xEE, sizeof out);
                v.fn(out + at, in + at, n);
                for (uint32_t i = 0; i < 80; ++i)
                    ASSERT_EQ(out[i], i >= at && i < at + n ? BitReverseTable[in[i]] : 0xEE) << "byte " << i;
                uint8_t same[80];
                memcpy(same, in, sizeof same);
                v.fn(same + at, same + at, n);  // in place
                for (uint32_t i = at; i < at + n; ++i) ASSERT_EQ(same[i], BitReverseTable[in[i]]) << "byte " << i;
            }
        }
    }
    // Reported at the end, after the usable variants have been checked, so a missing instruction
    // set shows as a skip and not as a silent pass.
    if (!missing.empty()) GTEST_SKIP() << "this processor lacks" << missing << ": untested there";
}

TEST_F(Raster, TiffG4HeaderByteForByte) {
    std::string data(1000, '\x5A');
    std::string file = Save(PageOf(data.data(), 1000, 2480, 3508, kLayoutBilevel), "A4.TIF", kFormatTiffG4);
    // The 246 bytes are 8 of file header, 2 of entry count, 17 entries of 12 (204), 4 for the next
    // directory offset, two resolutions of 8 and 12 of software text. Adding or dropping a tag
    // moves every offset behind the directory by 12.
    ASSERT_EQ(file.size(), 246u + 1000u);
    // Little-endian mark "II", the number 42, the directory at offset 8, then 0x11 = 17 entries.
    EXPECT_EQ(file.substr(0, 10), std::string("\x49\x49\x2A\x00\x08\x00\x00\x00\x11\x00", 10));
    auto e = TiffEntries(file, 8);
    ASSERT_EQ(e.size(), 17u);
    // TIFF wants the entries in ascending tag order, so a new tag must be inserted at its place
    // and not appended.
    const uint16_t tags[17] = {254, 255, 256, 257, 258, 259, 262, 273, 274, 277, 278, 279, 282, 283, 293, 296, 305};
    const uint16_t types[17] = {4, 3, 4, 4, 3, 3, 3, 4, 3, 3, 4, 4, 5, 5, 4, 3, 2};
    // A value that does not fit the entry's four bytes is replaced by its file offset: 218 and 226
    // for the resolutions, 234 for the software text. The strip offset, 246, is where the data
    // starts.
    const uint32_t values[17] = {0, 1, 2480, 3508, 1, 4, 0, 246, 1, 1, 3508, 1000, 218, 226, 0, 2, 234};
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(tags[i]);
        EXPECT_EQ(e[i].tag, tags[i]);
        EXPECT_EQ(e[i].type, types[i]);
        // Tag 305 is text, and its count of 12 includes the terminating zero byte.
        EXPECT_EQ(e[i].count, tags[i] == 305 ? 12u : 1u);
        EXPECT_EQ(e[i].value, values[i]);
    }
    // A next directory offset of zero ends the chain: the file holds one page.
    EXPECT_EQ(U32At(file, 214), 0u);
    // Resolutions are fractions of two 32-bit numbers, here 300 over 1.
    EXPECT_EQ(U32At(file, 218), 300u);
    EXPECT_EQ(U32At(file, 222), 1u);
    EXPECT_EQ(U32At(file, 226), 300u);
    EXPECT_EQ(U32At(file, 230), 1u);
    EXPECT_EQ(file.substr(234, 12), std::string("Mivora SCAN\0", 12));
    EXPECT_EQ(file.substr(246), data);
}

TEST_F(Raster, TiffGrayHeader) {
    std::string data(64, '\x10');
    Settings().CurrentRasterType = 2;
    std::string file = Save(PageOf(data.data(), 64, 8, 8, kLayoutGray), "G.TIF", kFormatPageDefault);
    // One entry fewer than the G4 header, so everything behind the directory lies 12 bytes
    // earlier: 246 - 12 = 234.
    ASSERT_EQ(file.size(), 234u + 64u);
    auto e = TiffEntries(file, 8);
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(TiffValue(e, 258), 8u);
    EXPECT_EQ(TiffValue(e, 259), 1u);
    EXPECT_EQ(TiffValue(e, 262), 1u);
    // Tag 293 holds options of G4 compression and is absent from this uncompressed file;
    // 0xFFFFFFFF is what TiffValue gives for a tag it does not find.
    EXPECT_EQ(TiffValue(e, 293), 0xFFFFFFFFu);
    EXPECT_EQ(TiffValue(e, 273), 234u);
    EXPECT_EQ(TiffValue(e, 282), 206u);
    EXPECT_EQ(TiffValue(e, 283), 214u);
    EXPECT_EQ(TiffValue(e, 305), 222u);
    EXPECT_EQ(U32At(file, 202), 0u);
}

TEST_F(Raster, OrientationFromRotation) {
    // TIFF has codes for quarter turns only, so 45 degrees falls back to orientation 1. The CALS
    // record has no such limit and carries the angle as three digits, 045.
    struct Case { int32_t rotation; uint32_t orientation; const char* rorient; } cases[] = {
        {0, 1, "rorient: 000, 270"}, {90, 8, "rorient: 090, 270"}, {180, 3, "rorient: 180, 270"},
        {270, 6, "rorient: 270, 270"}, {45, 1, "rorient: 045, 270"},
    };
    std::string data(16, '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Settings().RasterRotation = c.rotation;
        std::string tif = Save(PageOf(data.data(), 16, 8, 16, kLayoutBilevel), "R.TIF", kFormatTiffG4);
        EXPECT_EQ(TiffValue(TiffEntries(tif, 8), 274), c.orientation);
        std::string mil = Save(PageOf(data.data(), 16, 8, 16, kLayoutBilevel), "R.MIL", kFormatCals);
        // rorient is the eighth 128-byte record, so it starts at 7 * 128 = 896.
        EXPECT_EQ(mil.substr(896, strlen(c.rorient)), c.rorient);
    }
}

TEST_F(Raster, CalsHeaderRecords) {
    std::string data(100, '\x33');
    // The page default turns into CALS for this bilevel page, whereas the grayscale page of
    // TiffGrayHeader got a TIFF under the same constant.
    std::string file = Save(PageOf(data.data(), 100, 2480, 3508, kLayoutBilevel), "A4.MIL", kFormatPageDefault);
    ASSERT_EQ(file.size(), 2048u + 100u);
    const char* records[11] = {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE",
                               "srcgph: NONE",   "doccls: NONE",   "rtype: 1",       "rorient: 000, 270",
                               "rpelcnt: 002480, 003508", "rdensty: 0300", "notes: NONE"};
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(records[i]);
        std::string want = records[i];
        // Records have a fixed width and no separator: each is filled with spaces to 128 bytes,
        // and a reader finds record i at 128 * i.
        want.resize(128, ' ');
        EXPECT_EQ(file.substr(128 * i, 128), want);
    }
    // Eleven records take 11 * 128 = 1408 bytes; spaces fill the other 640, so the data starts at
    // 2048.
    EXPECT_EQ(file.substr(1408, 640), std::string(640, ' '));
    EXPECT_EQ(file.substr(2048), data);

    // Six digits are a minimum and not a limit. A width of 1234567 is written with all seven, and
    // the padding shrinks by one so that the record still ends at 128 bytes: 24 of text and 104
    // spaces.
    std::string wide = Save(PageOf(data.data(), 100, 1234567, 3, kLayoutBilevel), "W.MIL", kFormatCals);
    EXPECT_EQ(wide.substr(1024, 128), (std::string("rpelcnt: 1234567, 000003") + std::string(104, ' ')));
}

TEST_F(Raster, BitLayoutZeroIsReversedAndTheCallerBufferStays) {
    std::string data;
    for (int i = 0; i < 40000; ++i) data += static_cast<char>(i * 31);
    std::string before = data;
    std::string file = Save(PageOf(&data[0], 40000, 800, 400, kLayoutBilevelReversed), "REV.TIF", kFormatTiffG4);
    // The caller still owns the buffer and may use it again, so the reversal must not leave its
    // result there.
    EXPECT_EQ(data, before);
    EXPECT_EQ(file.substr(246), Reversed(before));
    std::string plain = Save(PageOf(&data[0], 40000, 800, 400, kLayoutBilevel), "PLAIN.TIF", kFormatTiffG4);
    EXPECT_EQ(plain.substr(246), before);
}

TEST_F(Raster, KindsAndDefaults) {
    std::string data(8, '\0');
    RasterPage none = PageOf(data.data(), 8, 8, 8, kLayoutBilevel);
    none.Kind = 0;
    char name[129] = "NONE.TIF";
    Failure why;
    // A page of Kind 0 has nothing to save. That counts as success, and no file is created.
    EXPECT_EQ(SaveRasterPage(&none, name, 0, kFormatTiffG4, why), 1);
    EXPECT_FALSE(FileExists(dir_.File("NONE.TIF")));

    RasterPage missing = PageOf(nullptr, 8, 8, 8, kLayoutBilevel);
    char path[129];
    strcpy(path, dir_.File("ABSENT.MIL").c_str());
    // For the file kinds, Data points to a path and not to pixels. It has to be a writable buffer,
    // because a successful save stores the new path in it.
    missing.Data = path;
    missing.Kind = kPageDriverFile;
    DialogAnswerer noBox;
    strcpy(name, "OUT.MIL");
    EXPECT_EQ(SaveRasterPage(&missing, name, 0, kFormatCals, why), 0);
    ExpectFailure(why, FailureCode::CannotRead, "Failed reading file " + dir_.File("ABSENT.MIL") + ".");
    EXPECT_FALSE(FileExists(dir_.File("OUT.MIL")));
}

TEST_F(Raster, FormatChecks) {
    std::string data(8, '\0');
    DialogAnswerer noBox;
    // The refusal must leave no file behind, which is checked below together with the next one.
    Save(PageOf(data.data(), 8, 8, 1, kLayoutGray), "G.TIF", kFormatTiffG4, 0);
    ExpectFailure(why_, FailureCode::Refused,
                  "An invalid raster file format has been selected for saving Grayscale information.\n"
                  "Check File Options setting.");
    Save(PageOf(data.data(), 8, 8, 1, kLayoutBilevel), "E.TIF", 5, 0);  // ImageIgnore is on
    ExpectFailure(why_, FailureCode::Refused,
                  "Raster file format is set for an external format and no connection has been made to "
                  "the Imaging application.");
    EXPECT_FALSE(FileExists(dir_.File("G.TIF")));
    EXPECT_FALSE(FileExists(dir_.File("E.TIF")));
    // A bilevel page may be written as grayscale TIFF.
    EXPECT_EQ(Save(PageOf(data.data(), 8, 8, 8, kLayoutBilevel), "B.TIF", kFormatTiffGray).size(), 234u + 8u);
}

TEST_F(Raster, OpenWhileOpenFailsQuietly) {
    std::string data(8, '\0');
    RasterPage page = PageOf(data.data(), 8, 8, 8, kLayoutBilevel);
    char a[129] = "A.MIL", b[129] = "B.MIL";
    Failure why;
    // Document pages have one slot for the whole process. The second open must fail without
    // harming the first, so A.MIL is then finished and measured.
    ASSERT_EQ(OpenDocumentPage(&page, a, 0, kFormatCals, why), 1);
    DialogAnswerer boxes;  // no box
    EXPECT_EQ(OpenDocumentPage(&page, b, 0, kFormatCals, why), 0);
    // Untold is the code of a failure without a text: the caller learns of it from the return
    // value and the user is told nothing.
    ExpectFailure(why, FailureCode::Untold, "");
    EXPECT_FALSE(FileExists(dir_.File("B.MIL")));
    // A null page stands for the one given at open: its 8 bytes arrive in the file. Once the page
    // is closed, the same call has nothing to refer to and returns 0, as do a second close and a
    // drop.
    ASSERT_EQ(WriteDocumentData(nullptr, why), 1);
    ASSERT_EQ(CloseDocumentPage(nullptr, why), 1);
    EXPECT_EQ(Read(dir_.File("A.MIL")).size(), 2048u + 8u);
    EXPECT_EQ(WriteDocumentData(nullptr, why), 0);
    EXPECT_EQ(CloseDocumentPage(nullptr, why), 0);
    EXPECT_EQ(DropDocumentPage(), 0);
}

TEST_F(Raster, BlocksGiveTheTotalInTheFinalHeader) {
    // 16384 + 16384 + 7232 = 40000 bytes, which is 1000 by 320 pixels at one bit each. At open the
    // page record knows of the first block alone.
    std::string first(16384, 'a'), second(16384, 'b'), last(7232, 'c');
    RasterPage page = PageOf(&first[0], 16384, 1000, 320, kLayoutBilevel);
    char name[129] = "BLOCKS.TIF";
    Failure why;
    ASSERT_EQ(OpenDocumentPage(&page, name, 0, kFormatTiffG4, why), 1);
    // Taken while the page is open and before any data is written. The header is already complete
    // on disk at this point, which gives a first version to compare the final one with.
    std::string firstPass = Read(dir_.File("BLOCKS.TIF"));
    ASSERT_EQ(WriteDocumentData(&page, why), 1);
    page.Data = &second[0];
    ASSERT_EQ(WriteDocumentData(&page, why), 1);
    page.Data = &last[0];
    page.DataSize = 7232;
    ASSERT_EQ(WriteDocumentData(&page, why), 1);
    ASSERT_EQ(CloseDocumentPage(&page, why), 1);
    std::string file = Read(dir_.File("BLOCKS.TIF"));
    ASSERT_EQ(file.size(), 246u + 40000u);
    auto e = TiffEntries(file, 8);
    // The byte count must cover the blocks together, and the sum is known only when the page is
    // closed.
    EXPECT_EQ(TiffValue(e, 279), 40000u);
    // Only StripByteCounts changed: its value field is the 12th entry's.
    size_t field = 10 + 11 * 12 + 8;
    EXPECT_EQ(file.substr(0, field), firstPass.substr(0, field));
    EXPECT_EQ(file.substr(field + 4, 246 - field - 4), firstPass.substr(field + 4, 246 - field - 4));
    EXPECT_EQ(file.substr(246), first + second + last);
}

TEST_F(Raster, ReversedBlocksOfAnySizeLandInOrder) {
    // Blocks that start anywhere relative to the writer's pieces, behind headers of either length.
    const uint32_t sizes[] = {1, 16383, 5, 40000, 16384};
    // The blocks start at 0, 1, 16384, 16389 and 56389 of 72773 bytes. The last index of each run
    // feeds the pattern through all.size(), so a block written twice or out of order does not
    // match.
    std::string all;
    for (uint32_t n : sizes)
        for (uint32_t i = 0; i < n; ++i) all += static_cast<char>(all.size() * 131 + 7);
    const std::string before = all;
    const struct { const char* name; int32_t format; size_t header; } cases[] = {
        {"R.TIF", kFormatTiffG4, 246}, {"R.MIL", kFormatCals, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterPage page = PageOf(&all[0], sizes[0], 1000, 320, kLayoutBilevelReversed);
        char name[129];
        strcpy(name, c.name);
        Failure why;
        ASSERT_EQ(OpenDocumentPage(&page, name, 0, c.format, why), 1);
        size_t done = 0;
        for (uint32_t n : sizes) {
            page.Data = &all[done];
            page.DataSize = n;
            ASSERT_EQ(WriteDocumentData(&page, why), 1);
            done += n;
        }
        ASSERT_EQ(CloseDocumentPage(nullptr, why), 1);
        // Checked after each format, since the second round reads the same buffer and would
        // otherwise start from changed input.
        EXPECT_EQ(all, before);
        std::string file = Read(dir_.File(c.name));
        ASSERT_EQ(file.size(), c.header + all.size());
        EXPECT_EQ(file.substr(c.header), Reversed(before));
    }
}

TEST_F(Raster, TheEarlierCursorIsBackAfterEverySave) {
    // For system cursors LoadCursorA hands back the same shared handle each time, so handles can
    // be compared directly with what GetCursor returns.
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW), wait = LoadCursorA(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        WaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            WaitCursor inner;
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait);  // the inner guard leaves the outer one's hourglass
    }
    EXPECT_EQ(GetCursor(), arrow);
    std::string data(100, 'x');
    Save(PageOf(data.data(), 100, 8, 100, kLayoutBilevelReversed), "C.TIF", kFormatTiffG4);
    EXPECT_EQ(GetCursor(), arrow);
    DialogAnswerer noBox;
    // A width of zero makes the save fail, which shows that the cursor also comes back on the
    // failure path.
    Save(PageOf(data.data(), 100, 0, 100, kLayoutBilevel), "Z.TIF", kFormatTiffG4, 0);
    ExpectFailure(why_, FailureCode::Refused, "Invalid Raster Format.");
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(nullptr);
}

TEST_F(Raster, MultipageAppendsBehindTheEarlierContent) {
    WriteTextFile(dir_.File("BOOK.TIF"), std::string(1000, 'x'));
    std::string data(50, 'd');
    RasterPage page = PageOf(data.data(), 50, 8, 50, kLayoutBilevel);
    char name[129] = "BOOK.TIF";
    Failure why;
    // The third argument, 1, asks for an append. The earlier content need not be a TIFF: here it
    // is 1000 letters that must come through unchanged.
    ASSERT_EQ(SaveRasterPage(&page, name, 1, kFormatTiffG4, why), 1);
    std::string file = Read(dir_.File("BOOK.TIF"));
    ASSERT_EQ(file.size(), 1000u + 246u + 50u);
    EXPECT_EQ(file.substr(0, 1000), std::string(1000, 'x'));
    // The appended page brings a whole header of its own, but its offsets count from the start of
    // the file. The directory is at 1000 + 8, the data at 1000 + 246 = 1246, the resolution at
    // 1000 + 218 and the text at 1000 + 234.
    EXPECT_EQ(U32At(file, 1004), 1008u);
    auto e = TiffEntries(file, 1008);
    EXPECT_EQ(TiffValue(e, 273), 1246u);
    EXPECT_EQ(TiffValue(e, 282), 1218u);
    EXPECT_EQ(TiffValue(e, 305), 1234u);
}

TEST_F(Raster, ExistingFileIsReplacedWithoutAQuestionWhenAutoNameIsOff) {
    WriteTextFile(dir_.File("OLD.MIL"), "old content");
    std::string data(10, 'n');
    DialogAnswerer boxes;  // none expected
    std::string file = Save(PageOf(data.data(), 10, 8, 10, kLayoutBilevel), "OLD.MIL", kFormatCals);
    // The exact size shows a replacement: had the new page been appended, the 11 old bytes would
    // be counted too.
    EXPECT_EQ(file.size(), 2048u + 10u);
}

TEST_F(Raster, ExistingFileWithAutoNameAsksAndCancelWritesNothing) {
    Settings().AutoName = 1;
    WriteTextFile(dir_.File("KEEP.TIF"), "keep me");
    std::string data(10, 'n');
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog("Save As", "", -1, IDCANCEL);
    char name[129] = "KEEP.TIF";
    RasterPage page = PageOf(data.data(), 10, 8, 10, kLayoutBilevel);
    Failure why;
    EXPECT_EQ(SaveRasterPage(&page, name, 0, kFormatTiffG4, why, AskForOtherName), 0);
    // Declined has an empty text, because the user made that choice and needs no message about it.
    ExpectFailure(why, FailureCode::Declined, "");
    EXPECT_EQ(Read(dir_.File("KEEP.TIF")), "keep me");
    EXPECT_FALSE(DocumentPageOpen());
}

TEST_F(Raster, SaveAsChoiceKeepsTheRequestedFormat) {
    Settings().AutoName = 1;
    WriteTextFile(dir_.File("TAKEN.TIF"), "taken");
    std::string data(10, 'n');
    DialogAnswerer dialogs;
    dialogs.ExpectFileDialog("Save As", dir_.File("CHOSEN.TIF"), -1, IDOK);
    char name[129] = "TAKEN.TIF";
    RasterPage page = PageOf(data.data(), 10, 8, 10, kLayoutBilevel);
    Failure why;
    ASSERT_EQ(SaveRasterPage(&page, name, 0, kFormatTiffG4, why, AskForOtherName), 1);
    // The chosen path comes back through the name buffer, which therefore needs room for a full
    // path and not just the name passed in. Letter case is ignored, as Windows does for file
    // names.
    EXPECT_STRCASEEQ(name, dir_.File("CHOSEN.TIF").c_str());
    std::string file = Read(dir_.File("CHOSEN.TIF"));
    EXPECT_EQ(file.substr(0, 4), std::string("II*\0", 4));  // TIFF as asked, not CALS
    EXPECT_EQ(Read(dir_.File("TAKEN.TIF")), "taken");
}

// A type picked in Save As that cannot hold the page is not the one written: the
// question that asked says so at once, and the page is written as asked.
TEST_F(Raster, SaveAsPickThePageCannotTakeIsToldAndTheAskedFormatWritten) {
    Settings().AutoName = 1;
    Settings().CurrentRasterType = 1;  // the dialog offers CALS and G4 TIFF
    Settings().CurrentRasterFormat = kFormatTiffGray;
    WriteTextFile(dir_.File("TAKEN.TIF"), "taken");
    std::string data(64, 'g');
    DialogAnswerer dialogs;
    // Index 1 counts from zero in the offered list, so this picks G4 TIFF, which cannot hold a
    // grayscale page.
    dialogs.ExpectFileDialog("Save As", dir_.File("CHOSEN.TIF"), 1, IDOK);
    dialogs.ExpectBox("", "An invalid raster file format has been selected for saving Grayscale information.\n"
                          "Check File Options setting.", IDOK);
    char name[129] = "TAKEN.TIF";
    RasterPage page = PageOf(data.data(), 64, 8, 8, kLayoutGray);
    Failure why;
    ASSERT_EQ(SaveRasterPage(&page, name, 0, kFormatTiffGray, why, AskForOtherName), 1);
    // Nothing pending means that both the file dialog and the message box did appear. Without this
    // check a box that never came would go unnoticed here.
    EXPECT_EQ(dialogs.Pending(), 0u);
    EXPECT_EQ(Settings().CurrentRasterFormat, kFormatTiffG4);  // the pick is the format in force from now on
    std::string file = Read(dir_.File("CHOSEN.TIF"));
    ASSERT_EQ(file.size(), 234u + 64u);  // grayscale TIFF, as asked
    EXPECT_EQ(TiffValue(TiffEntries(file, 8), 258), 8u);
    EXPECT_EQ(Read(dir_.File("TAKEN.TIF")), "taken");
}

TEST_F(Raster, BlockFileIsWrittenAgainInTheRequestedFormat) {
    // A page that came in blocks lies in a CALS file of the module's.
    std::string data(300, 'g');
    RasterPage blocks = PageOf(data.data(), 300, 80, 30, kLayoutBilevel);
    char blockName[129];
    strcpy(blockName, dir_.File("SCN.TMP").c_str());
    Failure why;
    ASSERT_EQ(OpenDocumentPage(&blocks, blockName, 0, kFormatPageDefault, why), 1);
    ASSERT_EQ(WriteDocumentData(&blocks, why), 1);
    ASSERT_EQ(CloseDocumentPage(&blocks, why), 1);
    // The copy describes the same page, but Data now names the file and no longer points to the
    // pixels.
    RasterPage page = blocks;
    page.Kind = kPageModuleFile;
    page.Data = blockName;
    char name[129] = "PAGE.TIF";
    ASSERT_EQ(SaveRasterPage(&page, name, 0, kFormatTiffG4, why), 1);
    std::string file = Read(dir_.File("PAGE.TIF"));
    // The 2048-byte CALS header of the block file is left out and its 300 data bytes go behind a
    // new TIFF header. Moving the file as it is would give 2348 bytes.
    ASSERT_EQ(file.size(), 246u + 300u);
    EXPECT_EQ(file.substr(246), data);
    EXPECT_EQ(TiffValue(TiffEntries(file, 8), 279), 300u);
    // The block file is used up by the save, and the buffer that named it now holds the path of
    // the new document, so the page record still leads to the data.
    EXPECT_FALSE(FileExists(dir_.File("SCN.TMP")));
    EXPECT_STRCASEEQ(blockName, dir_.File("PAGE.TIF").c_str());
}

TEST_F(Raster, ABlockFileShorterThanItsHeaderIsKeptNotRewrittenEmpty) {
    std::string cut(100, 'c');  // a CALS header alone is 2048 bytes
    ASSERT_TRUE(WriteTextFile(dir_.File("SCN.TMP"), cut));
    char blockName[129];
    strcpy(blockName, dir_.File("SCN.TMP").c_str());
    RasterPage page = PageOf(blockName, 0, 80, 30, kLayoutBilevel);
    page.Kind = kPageModuleFile;
    char name[129] = "PAGE.TIF";
    DialogAnswerer noBox;
    Failure why;
    EXPECT_EQ(SaveRasterPage(&page, name, 0, kFormatTiffG4, why), 0);
    ExpectFailure(why, FailureCode::CannotRead, "Failed reading file " + dir_.File("SCN.TMP") + ".");
    // The block file may be the only copy of the page, so it is deleted only after a successful
    // rewrite.
    EXPECT_EQ(Read(dir_.File("SCN.TMP")), cut);
    EXPECT_FALSE(FileExists(dir_.File("PAGE.TIF")));
}

// A header placed at an unknown position would point its offsets astray, and a
// page cut back to it could take earlier pages along.
TEST(RasterFilePosition, AnUnknownPositionIsAFailureNotOffsetZero) {
    // The file was never opened, so it has no position to report. The 77 shows that the output is
    // left alone on failure and does not turn into 0, a valid offset.
    RasterFile file;
    uint32_t at = 77;
    EXPECT_FALSE(file.Position(&at));
    EXPECT_EQ(at, 77u);
    RasterPage page{};
    // The page has a proper size, so the refusal below can come only from the unknown position.
    page.Width = page.Height = 8;
    EXPECT_EQ(WriteTiffG4Header(file, page, 0), 0);
}

TEST_F(Raster, DriverFileIsMovedUnchanged) {
    std::string content = "driver's own page file";
    WriteTextFile(dir_.File("DRV.DAT"), content);
    char data[260];
    strcpy(data, dir_.File("DRV.DAT").c_str());
    RasterPage page = PageOf(data, 0, 8, 8, kLayoutBilevel);
    page.Kind = kPageDriverFile;
    char name[129] = "MOVED.MIL";
    Failure why;
    ASSERT_EQ(SaveRasterPage(&page, name, 0, kFormatCals, why), 1);
    // The content is no CALS data and arrives byte for byte although CALS was requested: a
    // driver's file is taken over without being converted.
    EXPECT_EQ(Read(dir_.File("MOVED.MIL")), content);
    EXPECT_FALSE(FileExists(dir_.File("DRV.DAT")));
    EXPECT_STRCASEEQ(data, dir_.File("MOVED.MIL").c_str());
}

// A page whose Kind 2 or 3 name runs up to an unreadable page: two pages, the second PAGE_NOACCESS.
class GuardedName {
public:
    GuardedName() {
        region_ = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // Without the guard page the tests would prove nothing, so a failed VirtualProtect frees
        // the region and Ok() turns false.
        if (region_ && !VirtualProtect(region_ + 4096, 4096, PAGE_NOACCESS, &old)) Release();
    }
    ~GuardedName() { Release(); }
    // The object owns the region; a copy would free it a second time.
    GuardedName(const GuardedName&) = delete;
    GuardedName& operator=(const GuardedName&) = delete;
    bool Ok() const { return region_ != nullptr; }
    // The text placed so that its last byte is the last readable one.
    char* Place(const std::string& bytes) {
        // At most 4096 bytes fit, and no terminator is added: a caller that wants one includes it.
        // 361 bytes, for example, start at 4096 - 361 = 3735. Each call overwrites what an earlier
        // one placed.
        char* at = region_ + 4096 - bytes.size();
        memcpy(at, bytes.data(), bytes.size());
        return at;
    }

private:
    void Release() {
        // MEM_RELEASE takes a size of zero and frees the whole region at once. Clearing the
        // pointer lets the destructor run Release again after a failed constructor.
        if (region_) VirtualFree(region_, 0, MEM_RELEASE);
        region_ = nullptr;
    }
    char* region_ = nullptr;
};

TEST_F(Raster, DriverNamesAreReadOnlyWithinAPathOfReadableBytes) {
    GuardedName guard;
    ASSERT_TRUE(guard.Ok());
    DialogAnswerer noBox;
    // 4,096 bytes and no terminator before the unreadable page; then a path's
    // length without one, though more readable bytes follow.
    struct Case {
        std::string name;
        uint32_t kind;
        int multipage;
    } const cases[] = {
        {std::string(4096, 'A'), kPageDriverFile, 0},
        {std::string(4096, 'A'), kPageModuleFile, 0},
        {std::string(4096, 'A'), kPageDriverFile, 1},
        {std::string(260, 'B') + '\0' + std::string(100, 'C'), kPageDriverFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 1) + " kind " + std::to_string(c.kind) + " multipage " +
                     std::to_string(c.multipage));
        RasterPage page = PageOf(guard.Place(c.name), 0, 8, 8, kLayoutBilevel);
        page.Kind = c.kind;
        char name[129] = "NONAME.MIL";
        Failure why;
        EXPECT_EQ(SaveRasterPage(&page, name, c.multipage, kFormatCals, why), 0);
        // The reason names what was readable, and its text is cut like every message text.
        EXPECT_EQ(why.path, c.name.substr(0, 259));
        // The full sentence would be 20 + 259 + 1 = 280 characters. Cut to 255 it ends inside the
        // name, so why.path holds more of the name than the text shown to the user.
        ExpectFailure(why, FailureCode::CannotRead,
                      ("Failed reading file " + c.name.substr(0, 259) + ".").substr(0, 255));
        EXPECT_FALSE(FileExists(dir_.File("NONAME.MIL")));
    }
    // A name whose terminator is the last readable byte is read whole.
    std::string content = "page at the edge";
    WriteTextFile(dir_.File("EDGE.DAT"), content);
    RasterPage page = PageOf(guard.Place(dir_.File("EDGE.DAT") + '\0'), 0, 8, 8, kLayoutBilevel);
    page.Kind = kPageDriverFile;
    char name[129] = "EDGE.MIL";
    Failure why;
    ASSERT_EQ(SaveRasterPage(&page, name, 0, kFormatCals, why), 1);
    EXPECT_EQ(Read(dir_.File("EDGE.MIL")), content);
}

TEST_F(Raster, BadPageRecordsAreRefused) {
    // Data that ends before DataSize does: the rest is reserved, not readable.
    char* region = static_cast<char*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(region, nullptr);
    // Only the first half becomes readable. The page claims 8192 bytes, which is right for 64 by
    // 1024 pixels, so the size check passes and the failure comes while the data is being written.
    ASSERT_NE(VirtualAlloc(region, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    memset(region, 0x11, 4096);
    WriteTextFile(dir_.File("EARLIER.MIL"), "earlier");
    DialogAnswerer noBox;
    Save(PageOf(region, 8192, 64, 1024, kLayoutBilevel), "SHORT.MIL", kFormatCals, 0);
    ExpectFailure(why_, FailureCode::CannotWrite, "Could not write raster data.");
    EXPECT_FALSE(FileExists(dir_.File("SHORT.MIL")));
    VirtualFree(region, 0, MEM_RELEASE);

    std::string data(64, 'd');
    // Either side being zero is refused, and so is a size out of range: 100000 * 100000 is
    // 10,000,000,000, more than 32 bits can hold.
    struct Case { uint32_t w, h; int32_t layout; } cases[] = {{0, 8, kLayoutBilevel}, {8, 0, kLayoutBilevel},
                                                           {100000, 100000, kLayoutGray}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // Matches the type to the layout, so that the page default suits the page and the size is
        // what gets refused.
        Settings().CurrentRasterType = c.layout == kLayoutGray ? 2 : 1;
        Save(PageOf(data.data(), 64, c.w, c.h, c.layout), "BAD.TIF", kFormatPageDefault, 0);
        ExpectFailure(why_, FailureCode::Refused, "Invalid Raster Format.");
        EXPECT_FALSE(FileExists(dir_.File("BAD.TIF")));
    }
    EXPECT_EQ(Read(dir_.File("EARLIER.MIL")), "earlier");
    EXPECT_FALSE(DocumentPageOpen());
}

// What independent readers make of the files, to the pixel.
class RasterNative : public Raster {};

TEST_F(RasterNative, GrayscaleTiffDecodesToTheSourcePixels) {
    // An odd width and two different sides bring out swapped dimensions or rows padded to an even
    // length.
    Image im = MakeGray(61, 17);
    Settings().CurrentRasterType = 2;
    Save(PageOf(im.pixels.data(), static_cast<uint32_t>(im.pixels.size()), 61, 17, kLayoutGray), "GRAY.TIF",
         kFormatTiffGray);
    std::string err;
    std::string pgm = NativeDecode(dir_.File("GRAY.TIF"), true, &err);
    ASSERT_FALSE(pgm.empty()) << "native decoder (ImageMagick) failed: " << err;
    EXPECT_EQ(pgm, NetpbmOf(im));
    // A second reader, independent of the decoder above, must accept the header and report the
    // same size.
    NativeResult info = RunNative("tiffinfo -D " + ShellQuote(UnixPathOf(dir_.File("GRAY.TIF"))));
    ASSERT_TRUE(info.ran);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Image Width: 61 Image Length: 17"), std::string::npos) << info.out;
}

TEST_F(RasterNative, G4TiffAndCalsDecodeToTheSourcePixels) {
    // A full page, the smallest possible one, and a width that is not a multiple of 8.
    struct Case { uint32_t w, h; } sizes[] = {{2480, 3508}, {1, 1}, {333, 77}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.w);
        Image im = MakeBilevel(c.w, c.h, c.w);
        std::string why;
        std::string g4 = NativeG4(im, dir_, &why);
        ASSERT_FALSE(g4.empty()) << "native encoder (ImageMagick) failed: " << why;
        for (int32_t layout : {kLayoutBilevel, kLayoutBilevelReversed}) {
            // For the reversed layout the input is reversed beforehand. The writer turns it back,
            // so both layouts must decode to the same picture.
            std::string data = layout == kLayoutBilevel ? g4 : Reversed(g4);
            RasterPage page = PageOf(&data[0], static_cast<uint32_t>(data.size()), c.w, c.h, layout);
            Save(page, "G4.TIF", kFormatTiffG4);
            Save(page, "G4.MIL", kFormatCals);
            std::string err;
            EXPECT_EQ(NativeDecode(dir_.File("G4.TIF"), false, &err), NetpbmOf(im)) << err;
            // The "cals:" prefix names the format to the decoder instead of leaving it to
            // recognise the file.
            EXPECT_EQ(NativeDecode(dir_.File("G4.MIL"), false, &err, "cals:"), NetpbmOf(im)) << err;
        }
    }
}

// Real faults: a full disk and a read-only directory.
TEST_F(Raster, FullDiskDeletesOnlyTheIncompleteFile) {
    TmpfsMount disk(256);
    // Mounting a volume may not be possible on every machine; the reason is then given with the
    // skip.
    if (!disk.Ok()) GTEST_SKIP() << disk.Why();
    strcpy(Settings().SavePath, disk.WindowsPath().c_str());
    std::string small(1000, 's');
    std::string firstFile = Save(PageOf(small.data(), 1000, 8, 1000, kLayoutBilevel), "FIRST.MIL", kFormatCals);
    ASSERT_EQ(firstFile.size(), 3048u);
    std::string big(400 * 1024, 'b'), before = big;
    DialogAnswerer noBox;
    char name[129] = "BIG.MIL";
    // The reversed layout is used on purpose: the caller's buffer must also come back unchanged
    // when the write stops halfway.
    RasterPage page = PageOf(&big[0], static_cast<uint32_t>(big.size()), 8, 1000, kLayoutBilevelReversed);
    Failure why;
    EXPECT_EQ(SaveRasterPage(&page, name, 0, kFormatCals, why), 0);
    // The reason carries the system's word for it, for whoever tells it in full.
    ExpectFailure(why, FailureCode::CannotWrite, "Could not write raster data.");
    EXPECT_EQ(why.systemError, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(big, before);  // unchanged after a failed write too
    EXPECT_FALSE(FileExists(disk.File("BIG.MIL")));
    EXPECT_EQ(Read(disk.File("FIRST.MIL")), firstFile);
    EXPECT_FALSE(DocumentPageOpen());

    // Replacing an existing document keeps it when the new one does not fit.
    strcpy(name, "FIRST.MIL");
    // The old document has to survive until the new one is complete, so a replacement that runs
    // out of space leaves the 3048 bytes as they were.
    EXPECT_EQ(SaveRasterPage(&page, name, 0, kFormatCals, why), 0);
    ExpectFailure(why, FailureCode::CannotWrite, "Could not write raster data.");
    EXPECT_EQ(Read(disk.File("FIRST.MIL")), firstFile);
    // An append that does not fit is cut back: the earlier page stays whole.
    why = Failure();
    // An append writes into the existing file itself, so on failure the file must be cut back to
    // its former 3048 bytes and not deleted.
    EXPECT_EQ(SaveRasterPage(&page, name, 1, kFormatCals, why), 0);
    ExpectFailure(why, FailureCode::CannotWrite, "Could not write raster data.");
    EXPECT_EQ(Read(disk.File("FIRST.MIL")), firstFile);
}

TEST_F(Raster, ReadOnlyDirectoryRefusesTheFile) {
    TmpfsMount disk(256);
    if (!disk.Ok()) GTEST_SKIP() << disk.Why();
    WriteTextFile(disk.File("THERE.MIL"), "there");
    // The existing file has to be written before this step, since nothing can be created
    // afterwards.
    ASSERT_TRUE(disk.RemountReadOnly());
    strcpy(Settings().SavePath, disk.WindowsPath().c_str());
    std::string data(10, 'r');
    DialogAnswerer noBox;
    Save(PageOf(data.data(), 10, 8, 10, kLayoutBilevel), "NEW.MIL", kFormatCals, 0);
    ExpectFailure(why_, FailureCode::CannotOpen, "File " + disk.File("NEW.MIL") + " cannot be opened for output.");
    // Replacing an existing file fails at opening just as creating a new one does, and the old
    // content stays.
    Save(PageOf(data.data(), 10, 8, 10, kLayoutBilevel), "THERE.MIL", kFormatCals, 0);
    EXPECT_EQ(static_cast<int>(why_.code), static_cast<int>(FailureCode::CannotOpen));
    EXPECT_EQ(Read(disk.File("THERE.MIL")), "there");
    EXPECT_FALSE(DocumentPageOpen());
}

}  // namespace
