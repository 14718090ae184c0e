// The stand-in host's imaging libraries, called the way the module calls them: layers
// from the module's files, conversions into the host's formats, multipage appends.
// Results are checked with libtiff's tiffinfo and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_suite.h"
#include "host_control.h"
#include "raster_pages.h"
#include "suite_fixture.h"
#include "temp_files.h"

using namespace hostsuite_test;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteTextFile;

namespace {

// The offset is in bytes and nothing checks it against the record's size, so it has to lie at
// least four bytes before the end. Going through memcpy lets the tests read a field at any offset
// without an aligned or typed pointer.
int32_t At32(const void* record, size_t offset) {
    int32_t v;
    memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}
// Writes straight into the host's own record, so the change stays visible to the library calls
// that follow on the same layer.
void Set32(void* record, size_t offset, int32_t v) { memcpy(static_cast<char*>(record) + offset, &v, sizeof v); }

// The module's identifier of the host string naming each code, for the codes offered.
int StringIdOfCode(int32_t code) {
    // An unlisted code gives 0 rather than failing here; a new format in the default chain needs
    // its case added, or the name comparison will ask for string 0.
    switch (code) {
        case 1: return 289;
        case 2: return 292;
        case 32: return 300;
        default: return 0;
    }
}

// The values are the host's format codes as stored in the defaults chain and handed to
// ISL_PrepareObjectForSave. They must agree with the cases of StringIdOfCode.
constexpr int kCodeG4 = 1, kCodeCals = 2, kCodeGray = 32;

class HostImaging : public HostSuiteTest {
protected:
    // Returns a value, so it can't use ASSERT_ macros: an unreadable file is recorded as a failure
    // and the test goes on with whatever bytes were read.
    std::string Read(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
        return bytes;
    }
    // A bilevel page's Group 4 data; fails the test when ImageMagick cannot make it.
    std::string Group4Of(const Page& page) {
        // The EXPECT below doesn't stop the test, which is why callers assert again that the data
        // is not empty before they build files from it.
        std::string g4 = EncodeGroup4(page, dir_.Path());
        EXPECT_FALSE(g4.empty()) << "ImageMagick made no single-strip Group 4 TIFF";
        return g4;
    }

    // The conversion as the module makes it; false when preparing or saving failed.
    bool Convert(const std::string& path, int code, int32_t rotation, int32_t mirror, int32_t invert) {
        FileSpecification fileSpec = SpecOf(path);
        // The same file specification serves as source here and as target when preparing the save,
        // so a successful conversion replaces the file in place.
        void* layer = DOC_CreateLayer("A Scanned Image", &fileSpec, 2, 0, 1, 3, 0);
        if (!layer) return false;
        // A failed load is only remembered, not returned at once, so that the layer still reaches
        // OBJ_DestroyObject below.
        bool ok = DOC_LoadAllData(layer) == 0;
        void* info = HEL_QueryUsefulInfo(ISL_GetProperty(layer, 0x7a));
        void* view = ISL_GetViewProperty(layer, 0x23);
        EXPECT_TRUE(info && view);
        if (ok && info && view) {
            // Rotation, mirror and invert are each stored twice, in the layer's info record and in
            // its view record, at different offsets: rotation at 24 and 44, invert at 84 and 20,
            // mirror at 88 and 48. A change to one of these offsets has to keep the pairs in step.
            Set32(info, 24, rotation);
            Set32(info, 84, invert);
            Set32(info, 88, mirror);
            Set32(view, 20, invert);
            Set32(view, 44, rotation);
            Set32(view, 48, mirror);
            // Preparing must come before saving, and the && skips the save when preparing returns
            // non-zero. Mirror and invert are not arguments of either call; they travel only in
            // the two records filled above.
            ok = ISL_PrepareObjectForSave(layer, &fileSpec, code, "A Scanned Image", rotation, 0) == 0 &&
                 ISL_SaveObject(layer, 1, 0) == 0;
        }
        EXPECT_EQ(OBJ_DestroyObject(layer), 0);
        return ok;
    }

    // The multipage append as the module makes it; the result of PIL_SaveRastLayer,
    // or -1000 when a step before it failed.
    int Append(const std::string& pageFile, const std::string& document) {
        FileSpecification pageSpec = SpecOf(pageFile), docSpec = SpecOf(document);
        void* layer = DOC_CreateLayer("Temporary raster", &pageSpec, 2, 0, 1, 3, 0);
        if (!layer) return -1000;
        // Only a negative result counts as failure here, while Convert demands exactly 0.
        if (DOC_LoadAllData(layer) < 0) {
            OBJ_DestroyObject(layer);
            return -1000;
        }
        // A handle of -1 stands for no open file and keeps the close at the end from running. A
        // new document starts with kept at 0 and lastPage at 0, as there is no earlier page to
        // link from.
        int32_t file = -1, kept = 0;
        int lastPage = 0;
        bool ok = true;
        // An existing document is opened with mode 3 and its headers are read to find the last
        // page; otherwise mode 2 creates the file. Each step runs only if the one before it
        // succeeded, and the header is freed on either outcome.
        if (FLR_FileExists(&docSpec) == 1) {
            void* header = HEL_AllocateHeader();
            ok = header && FLR_OpenFile(&docSpec, 3, &file) == 0 && HEL_ReadHeader(header, file) == 0;
            if (ok) {
                void* last = header;
                // Stops with last on the final header and lastPage as its zero-based index. With
                // three pages in the document the loop takes two steps, so lastPage is 2; with one
                // page it takes none and stays 0.
                for (void* next = HEL_QueryNext(header); next; next = HEL_QueryNext(next), ++lastPage) last = next;
                const void* useful = HEL_QueryUsefulInfo(last);
                ok = useful != nullptr;
                // Offset 128 of the last page's info record is handed on through kept, so the save
                // knows where the existing chain of pages can be extended.
                if (ok) kept = At32(useful, 128);
            }
            if (header) {
                EXPECT_EQ(HEL_FreeHeader(header), 0);
            }
        } else {
            ok = FLR_OpenFile(&docSpec, 2, &file) == 0;
        }
        int result = -1000;
        if (ok) {
            FLR_Seek(file, 0, 3);
            // Offset 692 of the layer holds a pointer, not the kind itself, hence the double
            // indirection. Kind 1 is a bilevel layer and selects page mode 2; grayscale, kind 2,
            // gets mode 10, and so does a null pointer.
            const int32_t* kind = *reinterpret_cast<const int32_t* const*>(static_cast<char*>(layer) + 692);
            int mode = kind && *kind == 1 ? 2 : 10;
            result = PIL_SaveRastLayer(layer, file, ISL_GetProperty(layer, 0x7a), 0, 1, mode, 1, 0, 0, 0, lastPage,
                                       &kept);
        }
        OBJ_DestroyObject(layer);
        // The layer is destroyed and the document closed even after a refused append, so the tests
        // can reopen the file and compare its bytes.
        if (file != -1) FLR_Close(file);
        return result;
    }

    // The size is compared first, so a decode that produced nothing is reported as such and not as
    // wrong pixels. Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel
    // buffers. A failed ASSERT leaves only this helper; the calling test carries on.
    void ExpectPixels(const std::string& path, int index, const Page& page, const char* coder = "") {
        std::vector<uint8_t> got = Decode(path, index, coder);
        ASSERT_EQ(got.size(), page.pixels.size()) << path << "[" << index << "] did not decode";
        EXPECT_TRUE(got == page.pixels) << path << "[" << index << "] decodes to other pixels";
    }

};

// ---- Defaults record ----

TEST_F(HostImaging, DefaultChainOffersTheWrittenFormatsByTheirHostNames) {
    // The rows are in chain order and compared by index. TIF appears twice because the extension
    // alone doesn't identify a format: code 1 is its Group 4 form and code 32 its grayscale form.
    struct Want { const char* ext; int32_t code; } want[] = {{"TIF", kCodeG4}, {"CAL", kCodeCals}, {"TIF", kCodeGray}};
    // Follows the next pointers from the record and stores each node as "name|extension" with its
    // code. The limit of 10 nodes ends the walk if the chain loops back on itself. It appends to
    // the vector, so a second use needs it cleared first.
    auto walk = [](std::vector<std::pair<std::string, int32_t>>* nodes) {
        const char* record = static_cast<const char*>(CFG_GetDefaults(1, 0));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(At32(record, kDefaultsCurrentFormat), kCodeG4);
        const char* node;
        memcpy(&node, record + kDefaultsFirstNode, sizeof node);
        for (; node && nodes->size() < 10; memcpy(&node, node + kNodeNext, sizeof node))
            nodes->push_back({std::string(node + kNodeName) + "|" + std::string(node + kNodeExtension),
                              At32(node, kNodeCode)});
    };
    std::vector<std::pair<std::string, int32_t>> nodes;
    walk(&nodes);
    ASSERT_EQ(nodes.size(), 3u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(nodes[i].first);
        EXPECT_EQ(nodes[i].second, want[i].code);
        // Splits at the first bar, which works as long as no format name contains one.
        std::string name = nodes[i].first.substr(0, nodes[i].first.find('|'));
        EXPECT_EQ(nodes[i].first.substr(nodes[i].first.find('|') + 1), want[i].ext);
        char text[1024];
        const char* loaded = MSG_LoadString(StringIdOfCode(want[i].code), text, sizeof text);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(name, loaded);
        EXPECT_LE(name.size(), 40u);
    }

    // Replacing the chain must show in the next CFG_GetDefaults call, and HST_Reset must bring the
    // three default formats back, so a test that changes the defaults doesn't affect later ones.
    const HST_Format other[] = {{"Other", "OTH", 7}};
    HST_SetDefaults(7, other, 1);
    const char* record = static_cast<const char*>(CFG_GetDefaults(1, 0));
    const char* first;
    memcpy(&first, record + kDefaultsFirstNode, sizeof first);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first + kNodeName, "Other");
    HST_Reset();
    nodes.clear();
    walk(&nodes);
    EXPECT_EQ(nodes.size(), 3u);
}

// ---- Layers ----

TEST_F(HostImaging, LayerRecordsSitWhereTheModuleReadsThem) {
    // The two pages differ in size and depth, so a record filled from the wrong file shows up in
    // the width, height or kind.
    Page bilevel = MakePage(64, 40, true, 1), gray = MakePage(30, 20, false, 2);
    std::string g4 = Group4Of(bilevel);
    ASSERT_FALSE(g4.empty());
    // The expected rotation comes from what each file says about itself: the CALS file states 180
    // degrees, TIFF orientation 8 reads as 90, and orientation 1 as 0.
    struct Case { std::string file; int32_t kind; uint32_t width, height; int32_t rotation; } cases[] = {
        {Write("p.mil", CalsFile(bilevel, 300, 180, g4)), 1, 64, 40, 180},
        {Write("p.tif", ModuleTiff(bilevel, 200, 8, g4)), 1, 64, 40, 90},
        {Write("g.tif", ModuleTiff(gray, 150, 1, GraySamples(gray))), 2, 30, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FileSpecification fileSpec = SpecOf(c.file);
        char* layer = static_cast<char*>(DOC_CreateLayer("A Scanned Image", &fileSpec, 2, 0, 1, 3, 0));
        ASSERT_NE(layer, nullptr);
        const int32_t* kind;
        // Reads the same pointer at offset 692 that Append uses to choose its page mode; moving it
        // would change how pages are appended.
        memcpy(&kind, layer + 692, sizeof kind);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(*kind, c.kind);
        EXPECT_EQ(DOC_LoadAllData(layer), 0);
        void* property = ISL_GetProperty(layer, 0x7a);
        char* info = static_cast<char*>(HEL_QueryUsefulInfo(property));
        char* view = static_cast<char*>(ISL_GetViewProperty(layer, 0x23));
        ASSERT_TRUE(info && view);
        EXPECT_EQ(At32(info, 0), static_cast<int32_t>(c.width));
        EXPECT_EQ(At32(info, 4), static_cast<int32_t>(c.height));
        EXPECT_EQ(At32(info, 24), c.rotation);
        EXPECT_EQ(At32(view, 44), c.rotation);
        // Writable, and the same record each time it is asked for.
        Set32(info, 84, 1);
        Set32(info, 88, 1);
        Set32(info, 128, 12345);
        // Pointer equality matters because Convert writes its settings into this record before
        // saving. If each query gave a fresh copy, those settings would be lost.
        EXPECT_EQ(HEL_QueryUsefulInfo(ISL_GetProperty(layer, 0x7a)), info);
        EXPECT_EQ(At32(info, 84) + At32(info, 88), 2);
        // Identifiers next to the two supported ones must give null, not some other record.
        EXPECT_EQ(ISL_GetProperty(layer, 0x7b), nullptr);
        EXPECT_EQ(ISL_GetViewProperty(layer, 0x24), nullptr);
        EXPECT_EQ(OBJ_DestroyObject(layer), 0);
    }
}

// ---- Conversion ----

TEST_F(HostImaging, CalsBecomesHostTiffGroup4AndBackByteForByte) {
    Page page = MakePage(203, 97, true, 3);
    std::string g4 = Group4Of(page);
    ASSERT_FALSE(g4.empty());
    // Pairs each rotation and mirror flag with the TIFF orientation tag the host must write. A
    // turn of 90 degrees becomes orientation 8, for example, and the same turn mirrored becomes 5;
    // together the rows use all eight values once.
    struct Case { int32_t rotation, mirror; uint32_t orientation; } cases[] = {
        {0, 0, 1}, {90, 0, 8}, {180, 0, 3}, {270, 0, 6}, {0, 1, 2}, {90, 1, 5}, {180, 1, 4}, {270, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rotation) + (c.mirror ? " mirrored" : ""));
        std::string cals = CalsFile(page, 300, c.rotation, g4);
        std::string path = Write("page.mil", cals);
        // Overwrites page.mil with a TIFF in spite of its extension. Invert is passed as 1 on
        // purpose, so the photometric value of 0 and the decoded pixels below show that it changes
        // nothing.
        ASSERT_TRUE(Convert(path, kCodeG4, c.rotation, c.mirror, 1));

        std::string tiff = Read(path);
        std::vector<TiffDir> dirs;
        ASSERT_TRUE(ReadTiffDirs(tiff, &dirs));
        ASSERT_EQ(dirs.size(), 1u);
        EXPECT_EQ(dirs[0].compression, 4u);
        EXPECT_EQ(dirs[0].photometric, 0u);
        EXPECT_EQ(dirs[0].orientation, c.orientation);
        EXPECT_EQ(dirs[0].width, page.width);
        EXPECT_EQ(dirs[0].height, page.height);
        // The turn is stored only in the orientation tag. Equal strip data shows that the page was
        // rewrapped and not decoded and compressed again.
        EXPECT_TRUE(FirstStrip(tiff) == g4) << "the Group 4 data was not kept as it stood";
        bool ok = false;
        std::string info = TiffInfo(path, &ok);
        EXPECT_TRUE(ok) << info;
        EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
        // Invert is recorded nowhere: the pixels stay the scanned ones.
        ExpectPixels(path, 0, page);

        // The source is now the TIFF written above. The result must equal the CALS file built from
        // the rotation alone, so a mirror flag leaves no trace in it, while the resolution of 300
        // and the Group 4 data survive both conversions.
        ASSERT_TRUE(Convert(path, kCodeCals, c.rotation, c.mirror, 0));
        EXPECT_TRUE(Read(path) == cals) << "CALS file differs from the module's";
    }
    // ImageMagick reads the CALS file the host wrote.
    ExpectPixels(dir_.File("page.mil"), 0, page, "cals:");
}

TEST_F(HostImaging, GrayscaleTiffIsRewrappedAsHostGrayscale) {
    Page page = MakePage(57, 33, false, 4);
    std::string path = Write("gray.tif", ModuleTiff(page, 150, 1, GraySamples(page)));
    // The source file has orientation 1, so the 6 expected below can only come from the 270
    // degrees passed here. The samples stay uncompressed and unchanged.
    ASSERT_TRUE(Convert(path, kCodeGray, 270, 0, 0));
    std::string tiff = Read(path);
    std::vector<TiffDir> dirs;
    ASSERT_TRUE(ReadTiffDirs(tiff, &dirs));
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(dirs[0].bits, 8u);
    EXPECT_EQ(dirs[0].compression, 1u);
    EXPECT_EQ(dirs[0].photometric, 1u);
    EXPECT_EQ(dirs[0].orientation, 6u);
    EXPECT_TRUE(FirstStrip(tiff) == GraySamples(page));
    bool ok = false;
    std::string info = TiffInfo(path, &ok);
    EXPECT_TRUE(ok) << info;
    ExpectPixels(path, 0, page);
}

TEST_F(HostImaging, SavesThatCannotKeepThePixelsAreRefusedAndLeaveTheFile) {
    Page bilevel = MakePage(40, 16, true, 5), gray = MakePage(12, 9, false, 6);
    std::string g4 = Group4Of(bilevel);
    ASSERT_FALSE(g4.empty());
    // Codes 1 and 2 take only bilevel pages and code 32 only grayscale ones; the last two rows use
    // codes outside the default chain. Since Convert saves over its source, a refusal has to come
    // before anything is written, or the only copy of the scan would be damaged.
    struct Case { const char* what; std::string bytes; int code; } cases[] = {
        {"grayscale as CALS", ModuleTiff(gray, 100, 1, GraySamples(gray)), kCodeCals},
        {"grayscale as Group 4", ModuleTiff(gray, 100, 1, GraySamples(gray)), kCodeG4},
        {"bilevel as grayscale", CalsFile(bilevel, 200, 0, g4), kCodeGray},
        {"a code the host does not write", CalsFile(bilevel, 200, 0, g4), 49},
        {"the module's own code", ModuleTiff(bilevel, 200, 1, g4), 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Write("keep.dat", c.bytes);
        EXPECT_FALSE(Convert(path, c.code, 0, 0, 0));
        EXPECT_TRUE(Read(path) == c.bytes);
    }
}

// ---- Multipage ----

TEST_F(HostImaging, FivePagesAppendedToANewMultipageFile) {
    struct Source { Page page; std::string file; };
    std::vector<Source> sources;
    for (int i = 0; i < 5; ++i) {
        bool bilevel = i % 2 == 0;
        // Every page gets its own size, so pages swapped or linked twice are noticed. For i = 3
        // the size is 40 + 39 = 79 by 25 + 21 = 46, and since i is odd the page is grayscale.
        Page page = MakePage(40 + 13 * i, 25 + 7 * i, bilevel, 10 + i);
        std::string name = "src" + std::to_string(i);
        std::string bytes;
        if (!bilevel) {
            bytes = ModuleTiff(page, 150, 1, GraySamples(page));
        } else {
            std::string g4 = Group4Of(page);
            ASSERT_FALSE(g4.empty());
            // Page files come as CALS (the module's default) and as Group 4 TIFF.
            bytes = i == 2 ? ModuleTiff(page, 300, 1, g4) : CalsFile(page, 300, 0, g4);
        }
        // Grayscale pages are TIFF data under the name .mil, so these appends also show that the
        // content decides, not the extension.
        sources.push_back({page, Write(name + (i == 2 ? ".tif" : ".mil"), bytes)});
    }
    std::string document = dir_.File("doc.tif");
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        // The first round creates the document and each later one links to what the previous round
        // left, so the order of the sources is the page order checked below.
        ASSERT_EQ(Append(sources[i].file, document), 0);
        // The header library sees every page appended so far.
        FileSpecification fileSpec = SpecOf(document);
        int32_t file = -1;
        ASSERT_EQ(FLR_OpenFile(&fileSpec, 3, &file), 0);
        void* header = HEL_AllocateHeader();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(HEL_ReadHeader(header, file), 0);
        size_t pages = 0;
        // The header returned by HEL_AllocateHeader is itself the first page, so the count starts
        // with it and ends at i + 1 when HEL_QueryNext gives null.
        for (void* p = header; p; p = HEL_QueryNext(p)) {
            const void* info = HEL_QueryUsefulInfo(p);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(At32(info, 0), static_cast<int32_t>(sources[pages].page.width));
            ++pages;
        }
        EXPECT_EQ(pages, i + 1);
        EXPECT_EQ(HEL_FreeHeader(header), 0);
        EXPECT_EQ(FLR_Close(file), 0);
    }
    bool ok = false;
    std::string info = TiffInfo(document, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_EQ(DirectoryCount(info), 5) << info;
    std::vector<TiffDir> dirs;
    ASSERT_TRUE(ReadTiffDirs(Read(document), &dirs));
    ASSERT_EQ(dirs.size(), 5u);
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE(i);
        // TIFF requires directories to begin on a word boundary. Page data can have an odd length,
        // so an append may have to pad before it writes the next directory.
        EXPECT_EQ(dirs[i].offset % 2, 0u);
        EXPECT_EQ(dirs[i].compression, sources[i].page.bilevel ? 4u : 1u);
        ExpectPixels(document, static_cast<int>(i), sources[i].page);
    }
}

TEST_F(HostImaging, AppendingToAMissingFileCreatesIt) {
    Page page = MakePage(33, 21, false, 20);
    std::string source = Write("one.tif", ModuleTiff(page, 150, 1, GraySamples(page)));
    std::string document = dir_.File("new.tif");
    // Makes sure that Append takes its branch for a new file, where no header is read and kept and
    // lastPage are both 0.
    ASSERT_FALSE(testsupport::FileExists(document));
    ASSERT_EQ(Append(source, document), 0);
    bool ok = false;
    std::string info = TiffInfo(document, &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_EQ(DirectoryCount(info), 1) << info;
    ExpectPixels(document, 0, page);
}

TEST_F(HostImaging, AppendRefusesWhatItCannotLinkAndLeavesTheFile) {
    Page page = MakePage(16, 8, false, 21);
    std::string source = Write("src.tif", ModuleTiff(page, 150, 1, GraySamples(page)));
    std::string valid = ModuleTiff(page, 150, 1, GraySamples(page));
    // The explicit lengths keep the zero bytes inside the strings, which would otherwise end at
    // the first one. In the third row the directory offset is 0x1000, or 4096, in a file of only 8
    // bytes.
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"text", "not a raster file at all\r\n"},
        {"big-endian TIFF", std::string("MM\0*\0\0\0\x08", 8) + std::string(64, '\0')},
        {"directory past the end", std::string("II*\0\x00\x10\x00\x00", 8)},
        {"directory cut short", valid.substr(0, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string document = Write("bad.tif", c.bytes);
        // Either -1000 from the header steps or a non-zero result of the save itself is accepted;
        // what counts is that the document keeps its bytes.
        EXPECT_NE(Append(source, document), 0);
        EXPECT_TRUE(Read(document) == c.bytes);
    }
    // A page given in the other page mode, and a link field that no longer is the last.
    std::string document = Write("good.tif", valid);
    FileSpecification srcSpec = SpecOf(source), docSpec = SpecOf(document);
    void* layer = DOC_CreateLayer("Temporary raster", &srcSpec, 2, 0, 1, 3, 0);
    ASSERT_NE(layer, nullptr);
    // Byte 4 of a TIFF header holds the offset of the first directory. In a valid file that link
    // is already in use, so appending through it would cut off the existing page.
    int32_t file = -1, kept = 4;
    ASSERT_EQ(FLR_OpenFile(&docSpec, 3, &file), 0);
    // The layer is grayscale, so mode 2 contradicts it and is refused. The next call has the
    // matching mode 10 and must fail because of kept alone.
    EXPECT_NE(PIL_SaveRastLayer(layer, file, nullptr, 0, 1, 2, 1, 0, 0, 0, 0, &kept), 0);
    EXPECT_NE(PIL_SaveRastLayer(layer, file, nullptr, 0, 1, 10, 1, 0, 0, 0, 0, &kept), 0);
    EXPECT_EQ(FLR_Close(file), 0);
    EXPECT_EQ(OBJ_DestroyObject(layer), 0);
    EXPECT_TRUE(Read(document) == valid);
}

// ---- Bad input ----

TEST_F(HostImaging, FilesThatAreNoPageFailCleanly) {
    Page page = MakePage(48, 30, true, 30);
    std::string g4 = Group4Of(page);
    ASSERT_FALSE(g4.empty());
    std::string tiff = ModuleTiff(page, 200, 1, g4);
    std::string cals = CalsFile(page, 200, 0, g4);
    std::string rtype2 = cals;
    // The replacement has the same length as the text it overwrites, so the rest of the header and
    // the image data stay in place and only the raster type differs.
    rtype2.replace(768, 8, "rtype: 2");
    // The created flag separates files refused when the layer is made from the one whose header is
    // readable but whose data is five bytes short; that one fails only when it is loaded.
    struct Case { const char* what; std::string bytes; bool created; } cases[] = {
        {"empty", "", false},
        {"text", "hello, not a raster file\r\n", false},
        {"TIFF header only", tiff.substr(0, 8), false},
        {"TIFF directory cut short", tiff.substr(0, 100), false},
        {"CALS header only", cals.substr(0, 2048), false},
        {"CALS of another raster type", rtype2, false},
        {"TIFF data cut short", tiff.substr(0, tiff.size() - 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSpecification fileSpec = SpecOf(Write("bad.dat", c.bytes));
        void* layer = DOC_CreateLayer("A Scanned Image", &fileSpec, 2, 0, 1, 3, 0);
        EXPECT_EQ(layer != nullptr, c.created);
        if (layer) {
            EXPECT_LT(DOC_LoadAllData(layer), 0);
            // Preparing succeeds even though the data never loaded; the save is the step that
            // refuses, so callers can't take a prepared layer as proof of a complete page.
            EXPECT_EQ(ISL_PrepareObjectForSave(layer, &fileSpec, kCodeG4, "A Scanned Image", 0, 0), 0);
            EXPECT_NE(ISL_SaveObject(layer, 1, 0), 0);
            EXPECT_EQ(OBJ_DestroyObject(layer), 0);
        }
        EXPECT_TRUE(Read(dir_.File("bad.dat")) == c.bytes);
    }
    FileSpecification missing = SpecOf(dir_.File("missing.tif"));
    EXPECT_EQ(DOC_CreateLayer("A Scanned Image", &missing, 2, 0, 1, 3, 0), nullptr);
    EXPECT_EQ(DOC_CreateLayer("A Scanned Image", nullptr, 2, 0, 1, 3, 0), nullptr);
    // The header library refuses a file that is no TIFF.
    FileSpecification text = SpecOf(Write("text.tif", "plain text, no TIFF"));
    int32_t file = -1;
    ASSERT_EQ(FLR_OpenFile(&text, 3, &file), 0);
    void* header = HEL_AllocateHeader();
    // A failed read must leave the header usable: it has no next page and can still be freed once.
    EXPECT_LT(HEL_ReadHeader(header, file), 0);
    EXPECT_EQ(HEL_QueryNext(header), nullptr);
    EXPECT_EQ(HEL_FreeHeader(header), 0);
    EXPECT_EQ(FLR_Close(file), 0);
}

TEST_F(HostImaging, ObjectsTheLibrariesDidNotGiveAreRefused) {
    // A zeroed block of 1024 bytes that no library handed out. It is long enough to cover the
    // pointer at offset 692, so the calls have to recognise their own objects rather than rely on
    // null checks.
    int32_t stranger[256] = {0};
    void* objects[] = {nullptr, stranger};
    for (void* o : objects) {
        SCOPED_TRACE(o ? "stranger" : "null");
        EXPECT_LT(DOC_LoadAllData(o), 0);
        EXPECT_EQ(ISL_GetProperty(o, 0x7a), nullptr);
        EXPECT_EQ(ISL_GetViewProperty(o, 0x23), nullptr);
        EXPECT_EQ(HEL_QueryUsefulInfo(o), nullptr);
        EXPECT_EQ(HEL_QueryNext(o), nullptr);
        EXPECT_NE(HEL_FreeHeader(o), 0);
        EXPECT_NE(ISL_SaveObject(o, 1, 0), 0);
        EXPECT_NE(OBJ_DestroyObject(o), 0);
        EXPECT_NE(PIL_SaveRastLayer(o, -1, nullptr, 0, 1, 2, 1, 0, 0, 0, 0, nullptr), 0);
    }
    // A layer is destroyed once; saving without preparing fails.
    Page page = MakePage(10, 10, false, 40);
    FileSpecification fileSpec = SpecOf(Write("g.tif", ModuleTiff(page, 100, 1, GraySamples(page))));
    void* layer = DOC_CreateLayer("A Scanned Image", &fileSpec, 2, 0, 1, 3, 0);
    ASSERT_NE(layer, nullptr);
    // The layer here is genuine, so only the absent ISL_PrepareObjectForSave call can make this
    // save fail.
    EXPECT_NE(ISL_SaveObject(layer, 1, 0), 0);
    // Not deskewed: the page stays as it is.
    FileSpecification to = SpecOf(dir_.File("deskewed.tif"));
    EXPECT_NE(PIL_AutoDeskewFile(&fileSpec, &to, kCodeGray), 0);
    EXPECT_FALSE(testsupport::FileExists(dir_.File("deskewed.tif")));
    EXPECT_EQ(OBJ_DestroyObject(layer), 0);
    // The address was valid until the line before. The library has to know that it is no longer
    // one of its layers; the header below is held to the same rule.
    EXPECT_NE(OBJ_DestroyObject(layer), 0);
    void* header = HEL_AllocateHeader();
    EXPECT_EQ(HEL_FreeHeader(header), 0);
    EXPECT_NE(HEL_FreeHeader(header), 0);
}

}  // namespace
