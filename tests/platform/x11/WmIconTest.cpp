/*
 * Tests largestWmIcon on _NET_WM_ICON arrays: repeated runs of width, height, then width*height
 * ARGB pixels. Each case gives the array and the expected size, which is empty when a null image
 * is expected. It also gives the colour of the bottom-right pixel. Since every helper picture is
 * filled with one colour, that pixel shows which picture was chosen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "x11/WmIcon.h"

namespace halvorn::x11 {
namespace {

// size_t{width} widens before multiplying, so a large width times height does not wrap in 32 bits.
std::vector<uint32_t> picture(uint32_t width, uint32_t height, uint32_t colour) {
    std::vector<uint32_t> value{width, height};
    value.insert(value.end(), size_t{width} * height, colour);
    return value;
}

std::vector<uint32_t> concat(std::vector<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(WmIcon, PicksTheLargestWellFormedPicture) {
    struct Case {
        const char* what;
        std::vector<uint32_t> value;
        QSize size;  // empty when no picture is expected
        uint32_t colour;
    };
    // A 64 x 64 picture missing its last pixel, so its header promises one value more than
    // follows.
    const auto truncated = [] {
        auto v = picture(64, 64, 0xff0000ffu);
        v.resize(v.size() - 1);
        return v;
    }();
    // In the last case 0x10000 x 0x10000 is 2^32, which is 0 when computed in 32 bits. Only three
    // pixel values follow that header.
    const Case cases[] = {
        {"empty", {}, {}, 0},
        {"size without pixels", {16}, {}, 0},
        {"one picture", picture(2, 3, 0xff112233u), {2, 3}, 0xff112233u},
        {"largest of three",
         concat({picture(16, 16, 1), picture(48, 48, 0xff00ff00u), picture(32, 32, 3)}),
         {48, 48},
         0xff00ff00u},
        {"a truncated larger picture is ignored",
         concat({picture(16, 16, 0xff0000ffu), truncated}),
         {16, 16},
         0xff0000ffu},
        {"zero width ends the scan",
         concat({picture(8, 8, 0xffabcdefu), {0, 4}, picture(32, 32, 1)}),
         {8, 8},
         0xffabcdefu},
        {"forged huge sizes are refused",
         concat({picture(4, 4, 0xff010203u), {0xffffffffu, 0xffffffffu, 1, 2}}),
         {4, 4},
         0xff010203u},
        {"a size whose product overflows 32 bits", {0x10000u, 0x10000u, 1, 2, 3}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = largestWmIcon(c.value);
        // When no picture is expected, only nullness is checked, so no pixel is read from a null
        // image.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), c.colour);
    }
}

}  // namespace
}  // namespace halvorn::x11
