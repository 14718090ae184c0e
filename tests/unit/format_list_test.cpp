// The raster format list: the three built-in formats or the host's chain read
// through its list text, and the raster type each code is offered for.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_suite.h"
#include "host_control.h"
#include "settings/format_list.h"
#include "dialogs/file_dialogs.h"
#include "settings/settings.h"
#include "support/copy_text.h"
#include "support/mem_blocks.h"
#include "host_reading.h"

namespace {

const char kDefaultBilevel[] =
    "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, "
    "25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, "
    "47, 48, 49";
// These codes are all in the bilevel list too, so the raster type in force decides which type such
// a code gets.
const char kDefaultGray[] = "6, 7, 20, 21, 32, 33, 34, 35, 36, 37, 38, 39";
// The blank at the end is part of the name; the exact comparisons and the filter length below
// count it.
const char kKeepFile[] = "TIFF LSB - RAW( DISK ) ";

// What one list entry should hold. The type is 1 for bilevel, 2 for grayscale and 0 for a format
// not offered under the type in force.
struct Expected {
    std::string name, ext;
    uint32_t type;
    int32_t code;
};

class FormatList : public ::testing::Test {
protected:
    // The settings are one shared object, so they are cleared before each test. Zeroing also
    // leaves ImageIgnore at 0, which lets the host's chain be read; tests of the built-in list
    // either set it or take the host's record away.
    void SetUp() override {
        HST_Reset();
        testsupport::ApplyHostReading();
        memset(&Settings(), 0, sizeof(ScanSettings));
        ScanSettings& s = Settings();
        s.CurrentRasterType = 1;
        CopyText(s.BilevelFormatList, kDefaultBilevel);
        CopyText(s.GrayscaleFormatList, kDefaultGray);
    }
    void TearDown() override { HST_Reset(); }

    std::vector<RasterFormatEntry> List() {
        // Starts at -1 so that a call which sets no count gives an empty vector. The copy stops at
        // the count and leaves out the zero entry that follows it.
        int n = -1;
        RasterFormatEntry* list = GetRasterFormatList(&n);
        if (!list || n < 0) return {};
        return std::vector<RasterFormatEntry>(list, list + n);
    }
    static void ExpectEntries(const std::vector<RasterFormatEntry>& got, const std::vector<Expected>& want) {
        // A failed ASSERT leaves only this helper, not the calling test. It keeps the loop from
        // indexing past a list that came back too short.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::string(got[i].Name), want[i].name);
            EXPECT_EQ(std::string(got[i].Extension), want[i].ext);
            EXPECT_EQ(got[i].RasterType, want[i].type);
            EXPECT_EQ(got[i].Code, want[i].code);
        }
    }
    // The first node of the host's chain, to damage it the way a broken host would.
    static char* FirstNode() {
        char* defaults = static_cast<char*>(CFG_GetDefaults(1, 0));
        if (!defaults) return nullptr;
        char* node;
        // The pointer sits at a byte offset in a raw record and need not be aligned, so it is
        // copied out rather than read through a cast pointer.
        memcpy(&node, defaults + kDefaultsFirstNode, sizeof node);
        return node;
    }
    // Returns null for the last node, which is how the loops below find the end of the chain.
    static char* NextNode(char* node) {
        char* next;
        memcpy(&next, node + kNodeNext, sizeof next);
        return next;
    }

    // The types here are fixed and do not depend on the settings: code 1001 is bilevel in this
    // list, though RasterTypeOfFormat gives 0 for it.
    const std::vector<Expected> builtIn_ = {
        {"TIFF MSB - Grayscale", "TIF", 2, 1002},
        {"CALS Type I MIL", "MIL", 1, 1000},
        {"TIFF LSB - CCITT G4", "TIF", 1, 1001},
    };
};

TEST_F(FormatList, ImageIgnoreGivesTheBuiltInListWhateverTheHostOffers) {
    Settings().ImageIgnore = 1;
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        Settings().CurrentRasterType = type;
        ExpectEntries(List(), builtIn_);
    }
    // The host now offers a single format with other values, while ImageIgnore is still set; the
    // result must not change.
    HST_Format odd[] = {{"Something else", "XYZ", 7}};
    HST_SetDefaults(7, odd, 1);
    ExpectEntries(List(), builtIn_);
}

TEST_F(FormatList, HostListStartsWithTheKeepFileEntryAndEndsWithAZeroEntry) {
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        Settings().CurrentRasterType = type;
        int n = 0;
        RasterFormatEntry* list = GetRasterFormatList(&n);
        ASSERT_NE(list, nullptr);
        std::vector<RasterFormatEntry> got(list, list + n);
        // Names keep the blank that follows the comma of the list text.
        // The keep-file entry is marked grayscale whatever the type in force.
        ExpectEntries(got, {{kKeepFile, "TIF", 2, -2},
                            {" TIFF - CCITT Group 4", "TIF", type == 1 ? 1u : 0u, 1},
                            {" CALS Type I Raster", "CAL", type == 1 ? 1u : 0u, 2},
                            {" TIFF - Grayscale 8-bit", "TIF", type == 1 ? 1u : 2u, 32}});
        // The list is one entry longer than its count, so list[n] may be read; here n is 4 and
        // list[4] is all zero.
        RasterFormatEntry zero{};
        EXPECT_EQ(memcmp(&list[n], &zero, sizeof zero), 0) << "entry after the count";
    }
}

// Codes must match as whole numbers: under type 2, code 1 gives 0 although "21" is in the list,
// and under type 1, code 0 gives 0 although "10" is. Code 49 ends the bilevel list and 39 the
// grayscale one, so 50 and 40 fall just outside. Type 0 is looked up in the grayscale list, so
// code 6 gives 2. Code -2 gives 2 under either type, without needing a list.
TEST_F(FormatList, RasterTypeFollowsTheListOfTheTypeInForce) {
    struct Case { int rasterType; int32_t code; int want; } cases[] = {
        {1, 1, 1},  {1, 49, 1}, {1, 50, 0}, {1, -2, 2}, {1, 1001, 0}, {1, 0, 0},
        {2, -2, 2}, {2, 6, 2},  {2, 32, 2}, {2, 39, 2}, {2, 1, 0},    {2, 50, 0}, {2, 40, 0},
        {0, 6, 2},  {0, 1, 0},
    };
    for (const Case& c : cases) {
        Settings().CurrentRasterType = c.rasterType;
        EXPECT_EQ(RasterTypeOfFormat(c.code), c.want) << "type " << c.rasterType << " code " << c.code;
    }
    // An empty list matches nothing.
    Settings().BilevelFormatList[0] = '\0';
    // The table ended with type 0, so type 1 is set again to make the lookup use the list just
    // emptied.
    Settings().CurrentRasterType = 1;
    EXPECT_EQ(RasterTypeOfFormat(1), 0);
    EXPECT_EQ(RasterTypeOfFormat(-2), 2);
}

TEST_F(FormatList, HostFormatOutsideTheListsIsOfferedNowhere) {
    HST_Format formats[] = {{"Fifty", "FIF", 50}, {"Gray", "GRY", 33}};
    HST_SetDefaults(50, formats, 2);
    Settings().CurrentRasterType = 1;
    ExpectEntries(List(), {{kKeepFile, "TIF", 2, -2}, {" Fifty", "FIF", 0, 50}, {" Gray", "GRY", 1, 33}});
    int n = 0, position = -1;
    // The count includes the keep-file entry but the position does not: it numbers the host's
    // nodes from 0. The current format is therefore at list[position + 1], here list[1].
    ASSERT_NE(LoadHostFormatList(&n, &position), nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(position, 0);  // the node whose code is the current one
}

TEST_F(FormatList, DefaultPositionIsTheLastNodeWithTheCurrentCode) {
    HST_Format formats[] = {{"A", "AAA", 5}, {"B", "BBB", 7}, {"C", "CCC", 5}, {"D", "DDD", 9}};
    // Code 5 is held by nodes 0 and 2, and the later one wins. Code 11 is held by none and gives
    // 0, so a position of 0 does not prove that the first node matched.
    struct Case { int32_t current; int want; } cases[] = {{5, 2}, {7, 1}, {9, 3}, {11, 0}};
    for (const Case& c : cases) {
        HST_SetDefaults(c.current, formats, 4);
        int n = 0, position = -1;
        ASSERT_NE(LoadHostFormatList(&n, &position), nullptr) << c.current;
        EXPECT_EQ(n, 5);
        EXPECT_EQ(position, c.want) << "current " << c.current;
    }
}

TEST_F(FormatList, EmptyChainGivesOnlyTheKeepFileEntry) {
    // A defaults record without nodes is still a valid host answer, unlike the absent record in
    // the next test, which brings in the built-in list.
    HST_SetDefaults(1, nullptr, 0);
    Settings().CurrentRasterType = 2;
    ExpectEntries(List(), {{kKeepFile, "TIF", 2, -2}});
}

TEST_F(FormatList, NoDefaultsRecordGivesTheBuiltInList) {
    HST_SetNoDefaults();
    EXPECT_EQ(ReadHostFormatText(), nullptr);
    ExpectEntries(List(), builtIn_);
    EXPECT_STREQ(ExtensionOfFormat(1000), "MIL");
    // An unknown code gives an empty string, not null. Code 1 is a host format and is not in the
    // built-in list.
    EXPECT_STREQ(ExtensionOfFormat(1), "");
}

TEST_F(FormatList, HostTextHoldsEveryNodeInChainOrder) {
    HST_Format formats[] = {{"First", "AAA", 5}, {"Second", "BBB", 7}};
    HST_SetDefaults(7, formats, 2);
    char* text = ReadHostFormatText();
    ASSERT_NE(text, nullptr);
    // The text starts with the node count and the 0-based position of the current code, 7, which
    // is node 1. Each node then adds its extension, name and code, each closed by a comma. The
    // blank before a name is the one that the parsed entries keep.
    EXPECT_STREQ(text, "2, 1,AAA, First, 5,BBB, Second, 7,");
    // The text belongs to the caller, who must release it with RMM_Free.
    RMM_Free(text);
}

// Full-width names and the widest codes: the text is sized from the nodes, not
// from a guess per node, so nothing is cut and nothing runs over.
TEST_F(FormatList, WidestFieldsAreReadBackWhole) {
    const std::string name40(40, 'N');
    for (int count : {1, 3, HST_MaxFormats}) {
        SCOPED_TRACE(count);
        std::vector<std::string> names;
        std::vector<HST_Format> formats;
        names.reserve(count);
        for (int i = 0; i < count; ++i) {
            std::string n = name40;
            // Overwrites as many characters as the number has digits, so each name stays 40 long
            // but is unique, and a swapped or repeated node would show.
            n.replace(0, std::to_string(i).size(), std::to_string(i));
            names.push_back(n);
        }
        // The formats hold bare pointers into names, so they are filled only after names has
        // stopped growing; a vector that moved its strings could leave them dangling.
        for (int i = 0; i < count; ++i)
            formats.push_back({names[i].c_str(), "XYZ", i % 2 ? INT32_MIN : INT32_MAX});
        HST_SetDefaults(INT32_MIN, formats.data(), count);
        // Counted after the host's record is set up, so only what the load itself takes and fails
        // to release can change the number.
        long blocks = HST_LiveBlocks();
        int n = 0, position = -1;
        RasterFormatEntry* list = LoadHostFormatList(&n, &position);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(n, count + 1);
        // The current code, INT32_MIN, sits at the odd indexes and the last one wins. With 3 nodes
        // that is index 1, or count - 2; with an even count it is count - 1. A single node holds
        // INT32_MAX, so nothing matches and the position is 0.
        EXPECT_EQ(position, count == 1 ? 0 : (count % 2 ? count - 2 : count - 1));
        for (int i = 0; i < count; ++i) {
            // Index 0 is the keep-file entry, so host node i is at i + 1. With the blank in front,
            // each name comes back 41 characters long.
            ASSERT_EQ(std::string(list[i + 1].Name), " " + names[i]) << i;
            ASSERT_STREQ(list[i + 1].Extension, "XYZ") << i;
            ASSERT_EQ(list[i + 1].Code, i % 2 ? INT32_MIN : INT32_MAX) << i;
        }
        RasterFormatEntry zero{};
        EXPECT_EQ(memcmp(&list[n], &zero, sizeof zero), 0);
        EXPECT_EQ(HST_LiveBlocks(), blocks) << "the list text is released";
        EXPECT_EQ(HST_BadFrees(), 0);
    }
}

TEST_F(FormatList, LongerTextsAreCutByTheHost) {
    // The host's fields hold 40 and 3 characters; a longer text never reaches the module whole.
    std::string longName(60, 'L');
    HST_Format formats[] = {{longName.c_str(), "LONGEXT", 3}};
    HST_SetDefaults(3, formats, 1);
    ExpectEntries(List(), {{kKeepFile, "TIF", 2, -2}, {" " + std::string(40, 'L'), "LON", 1, 3}});
}

// A broken defaults record written by the host itself: the module must not read
// past a field or walk a chain forever, and falls back to its own list.
TEST_F(FormatList, DamagedHostChainGivesTheBuiltInList) {
    struct Damage {
        const char* what;
        void (*apply)(char* first);
    } damages[] = {
        {"name without terminator", [](char* node) { memset(node + kNodeName, 'A', 41); }},
        {"extension without terminator", [](char* node) { memset(node + kNodeExtension, 'B', 4); }},
        {"chain that loops", [](char* node) {
             // The last node must be found before its pointer is changed; once the chain loops,
             // this walk would not end.
             char* last = node;
             while (NextNode(last)) last = NextNode(last);
             memcpy(last + kNodeNext, &node, sizeof node);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Every case starts from a fresh chain, so the damage of the one before cannot be what
        // makes this one fail.
        HST_Reset();
        testsupport::ApplyHostReading();
        char* first = FirstNode();
        ASSERT_NE(first, nullptr);
        d.apply(first);
        long blocks = HST_LiveBlocks();
        EXPECT_EQ(ReadHostFormatText(), nullptr);
        ExpectEntries(List(), builtIn_);
        // Giving up partway must also release whatever was taken for the text up to then.
        EXPECT_EQ(HST_LiveBlocks(), blocks);
    }
    HST_Reset();
}

// A host chain of more than 4096 nodes that does not loop is cut off the same way.
TEST_F(FormatList, OverlongChainGivesTheBuiltInList) {
    HST_Format one[] = {{"Node", "NOD", 1}};
    HST_SetDefaults(1, one, 1);
    char* first = FirstNode();
    ASSERT_NE(first, nullptr);
    // With the host's own node in front, the walk meets 4098 nodes.
    constexpr int kNodes = 4097;
    // The fields add up to 53 with a 4-byte pointer: name 41, extension 4, code 4, next 4.
    constexpr size_t kNodeBytes = 53;
    std::vector<char> nodes(kNodes * kNodeBytes, 0);
    for (int i = 0; i < kNodes; ++i) {
        char* node = &nodes[i * kNodeBytes];
        CopyTextN(node + kNodeName, 41, "Node");
        CopyTextN(node + kNodeExtension, 4, "NOD");
        int32_t code = i;
        memcpy(node + kNodeCode, &code, sizeof code);
        // The last node ends the chain with null, so only its length can cause the refusal, not a
        // loop.
        char* next = i + 1 < kNodes ? &nodes[(i + 1) * kNodeBytes] : nullptr;
        memcpy(node + kNodeNext, &next, sizeof next);
    }
    char* head = &nodes[0];
    memcpy(first + kNodeNext, &head, sizeof head);
    EXPECT_EQ(ReadHostFormatText(), nullptr);
    ExpectEntries(List(), builtIn_);
    // Done here while nodes is still alive. TearDown runs after the vector is gone, when the
    // host's first node would point into freed memory.
    HST_Reset();
}

// The Save As filter: the pairs of the raster type in force, in list order, and the
// 1-based pair of the current format.
TEST_F(FormatList, FilterHoldsThePairsOfTheTypeInForce) {
    struct Case {
        int ignore, type;
        int32_t current;
        // Holds zeros inside, so the length is given by hand; a plain literal would stop at the
        // first zero. For the first case it is 16 + 6 + 20 + 6 for the two pairs, plus 1 for the
        // closing zero, which makes 49.
        std::string filter;
        // Counts only the pairs in the filter, not the whole list: under type 1 the keep-file
        // entry is left out, so code 2 is pair 2. It is 0, with an empty extension, when the
        // current format has no pair, as with 1001 under type 2.
        DWORD index;
        const char* ext;
    } cases[] = {
        {1, 1, 1001, std::string("CALS Type I MIL\0*.MIL\0TIFF LSB - CCITT G4\0*.TIF\0\0", 49), 2, "TIF"},
        {1, 1, 1000, std::string("CALS Type I MIL\0*.MIL\0TIFF LSB - CCITT G4\0*.TIF\0\0", 49), 1, "MIL"},
        {1, 2, 1001, std::string("TIFF MSB - Grayscale\0*.TIF\0\0", 28), 0, ""},
        {0, 2, 32, std::string("TIFF LSB - RAW( DISK ) \0*.TIF\0 TIFF - Grayscale 8-bit\0*.TIF\0\0", 61), 2, "TIF"},
        {0, 1, 2, std::string(" TIFF - CCITT Group 4\0*.TIF\0 CALS Type I Raster\0*.CAL\0"
                              " TIFF - Grayscale 8-bit\0*.TIF\0\0", 85), 2, "CAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ignore) + "/" + std::to_string(c.type) + "/" + std::to_string(c.current));
        Settings().ImageIgnore = c.ignore;
        Settings().CurrentRasterType = c.type;
        Settings().CurrentRasterFormat = c.current;
        // The index and the extension start with wrong values, so the 0 and "" expected in the
        // third case must be written by the call.
        DWORD index = 99;
        char ext[8] = "junk";
        char* filter = BuildFormatFilter(&index, ext, sizeof ext);
        ASSERT_NE(filter, nullptr);
        // Compares by length and not up to the first zero, so the separators and the double zero
        // at the end are checked as well.
        EXPECT_EQ(std::string(filter, c.filter.size()), c.filter);
        EXPECT_EQ(index, c.index);
        EXPECT_STREQ(ext, c.ext);
        // The caller owns the filter and releases it with FreeBlock, not with RMM_Free as for the
        // host text.
        FreeBlock(filter);
    }
}

}  // namespace
