// What the driver does with replies of the SANE protocol that are easy to get
// wrong: option values of no elements, and page descriptions that do not add up.
#include <string>

#include "sane_client.h"
#include "sanenet_fixture.h"

namespace sanetest {
namespace {

TEST(PageDescription, ALineMustHoldItsPixels) {
    struct Case {
        int32_t bytesPerLine, pixelsPerLine, lines, depth;
        bool sound;
    } cases[] = {
        {100, 100, 10, 8, true},   {13, 100, 10, 1, true},   {200, 100, -1, 16, true}, {99, 100, 10, 8, false},
        {12, 100, 10, 1, false},   {0, 100, 10, 8, false},   {100, 0, 10, 8, false},   {100, 100, -2, 8, false},
        {100, 100, 10, 0, false},  {-8, 100, 10, 8, false},  {1 << 30, 1 << 30, 1, 8, true},
        {1 << 30, 1 << 30, 1, 16, false},
    };
    for (const Case& c : cases) {
        sane::Parameters p;
        p.format = sane::kFrameGray;
        p.bytesPerLine = c.bytesPerLine;
        p.pixelsPerLine = c.pixelsPerLine;
        p.lines = c.lines;
        p.depth = c.depth;
        EXPECT_EQ(sane::ParametersConsistent(p), c.sound)
            << c.bytesPerLine << " bytes, " << c.pixelsPerLine << " pixels, " << c.lines << " lines, depth " << c.depth;
    }
}

}  // namespace
}  // namespace sanetest
