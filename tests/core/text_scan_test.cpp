/*
 * Checks countByte and holdsByte on texts from empty to just over 5 MiB, against known positions
 * of the byte and against std::count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/TextScan.h"

using namespace karvo;

TEST(text_scan, counts_and_finds_a_byte_wherever_the_parts_are_cut) {
    // Short texts, and long ones taken in parts, with the byte at the ends,
    // at every sixteenth byte, and nowhere.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{5} << 20,
                             (std::size_t{5} << 20) + 7}) {
        std::string text(size, 'a');
        EXPECT_EQ(countByte(text, '\n'), 0u) << size;
        EXPECT_FALSE(holdsByte(text, '\n')) << size;
        // An empty text has no first or last byte to change.
        if (size == 0) continue;
        text.back() = '\n';
        EXPECT_EQ(countByte(text, '\n'), 1u) << size;
        EXPECT_TRUE(holdsByte(text, '\n')) << size;
        text.back() = 'a';
        text.front() = '\r';
        EXPECT_TRUE(holdsByte(text, '\r')) << size;
        std::size_t expected = 0;
        // Also overwrites the '\r' at the front. Size 17 sets positions 0 and 16, so 2 are
        // expected; size 1 sets one.
        for (std::size_t i = 0; i < size; i += 16) text[i] = '\n', ++expected;
        EXPECT_EQ(countByte(text, '\n'), expected) << size;
        EXPECT_EQ(countByte(text, '\n'),
                  static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    }
}
