/*
 * Scans the page row by row and walks the whole group of each black pixel not yet seen, using a
 * stack of its own instead of recursion. A group whose bounding box stays small is cleared in
 * place. The visited pixels are kept in a separate bit map with the page's layout, so the page
 * itself changes only when a speck goes.
 */
#include "despeckle.h"

#include <vector>

namespace {

struct Bits {
    uint8_t* data;
    uint32_t width, height, stride;
    bool At(uint32_t x, uint32_t y) const { return (data[y * stride + x / 8] >> (7 - x % 8)) & 1; }
    void Clear(uint32_t x, uint32_t y) { data[y * stride + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8))); }
};

struct Point {
    uint32_t x, y;
};

}  // namespace

uint32_t Despeckle(uint8_t* data, uint32_t width, uint32_t height, uint32_t stride) {
    Bits page{data, width, height, stride};
    // Every black pixel is visited once: a group is walked whole even when it
    // is large, so that none of its pixels starts a walk again.
    std::vector<uint8_t> seen(static_cast<size_t>(stride) * height, 0);
    auto Seen = [&](uint32_t x, uint32_t y) { return (seen[y * stride + x / 8] >> (7 - x % 8)) & 1; };
    auto See = [&](uint32_t x, uint32_t y) { seen[y * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8)); };
    std::vector<Point> stack, group;
    uint32_t removed = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            // Tested only at a byte's first pixel: x += 7 and the loop's ++x then land on the next
            // byte.
            if ((x & 7) == 0 && row[x / 8] == 0) {  // eight white pixels
                x += 7;
                continue;
            }
            if (!page.At(x, y) || Seen(x, y)) continue;
            uint32_t left = x, right = x, top = y, bottom = y;
            bool small = true;
            group.clear();
            stack.assign(1, Point{x, y});
            // Marked when pushed, not when popped, so a pixel with several black neighbours enters
            // the stack once.
            See(x, y);
            while (!stack.empty()) {
                Point p = stack.back();
                stack.pop_back();
                if (small) group.push_back(p);
                if (p.x < left) left = p.x;
                if (p.x > right) right = p.x;
                if (p.y < top) top = p.y;
                if (p.y > bottom) bottom = p.y;
                // The difference is one less than the side: columns 4 to 6 give 2 and stay small,
                // 4 to 7 give 3 and do not. Once false, small stays false and group stops growing.
                if (right - left >= kSpeckMaxSide || bottom - top >= kSpeckMaxSide) small = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Signed and wider than the coordinates, so a step left of column 0 gives
                        // -1 and is rejected instead of wrapping.
                        const int64_t nx = static_cast<int64_t>(p.x) + dx, ny = static_cast<int64_t>(p.y) + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const uint32_t ux = static_cast<uint32_t>(nx), uy = static_cast<uint32_t>(ny);
                        if (!page.At(ux, uy) || Seen(ux, uy)) continue;
                        See(ux, uy);
                        stack.push_back(Point{ux, uy});
                    }
                }
            }
            if (!small) continue;
            for (const Point& p : group) page.Clear(p.x, p.y);
            ++removed;
        }
    }
    return removed;
}
