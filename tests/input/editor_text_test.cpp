/*
 * Runs byte strings through toEditorText(), which changes its argument in place, and checks that a
 * leading UTF-8 mark goes and each kind of line end becomes a single "\n".
 */
#include <gtest/gtest.h>

#include <string>

#include "input/EditorText.h"

using namespace karvo;
using namespace std::string_literals;

TEST(editor_text, a_leading_mark_is_dropped_and_every_line_end_ends_a_line) {
    struct Case {
        std::string bytes, text;
    };
    // In "1\r\r\n2\n\r3" the first "\r" ends a line alone and "\r\n" counts once, while "\n\r"
    // makes two ends.
    const Case cases[] = {
        {"1\t2\n3\t4\n", "1\t2\n3\t4\n"},
        {"\xEF\xBB\xBF"
         "1\t2\n3\t4",
         "1\t2\n3\t4"},
        {"1\t2\r3\t4\r", "1\t2\n3\t4\n"},
        {"1\t2\r\n3\t4\r\n", "1\t2\n3\t4\n"},
        {"\xEF\xBB\xBF"
         "1\r\n\r\n2\r3\n4",
         "1\n\n2\n3\n4"},
        {"1\r\r\n2\n\r3", "1\n\n2\n\n3"},
        {"\r", "\n"},
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB"
         "1\n",
         "\xEF\xBB"
         "1\n"},  // not a whole mark: kept
        {"1\n\xEF\xBB\xBF"
         "2\n",
         "1\n\xEF\xBB\xBF"
         "2\n"},  // a mark inside is data
        {"1\0"
         "2\r3"s,
         "1\0"
         "2\n3"s},
    };
    for (const Case& c : cases) {
        std::string text = c.bytes;
        toEditorText(text);
        EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
    }
}
