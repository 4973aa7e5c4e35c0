#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace qv {
namespace {

TEST(Text, BlanksTrimmedAndLettersUpperCased) {
    struct Case {
        std::string input, right, both, upper;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"    ", "", "", ""},
        {"abc", "abc", "abc", "ABC"},
        {"  y  ", "  y", "y", "Y"},
        {"All ", "All", "All", "ALL"},
        {"a b  ", "a b", "a b", "A B"},
        // Only the blank is trimmed; a field never holds another white space.
        {"\tx\t", "\tx\t", "\tx\t", "\tX\t"},
        // Code page 437 letters and every other byte stay as they are.
        {"\x84z\x81 ", "\x84z\x81", "\x84z\x81", "\x84Z\x81"},
        {std::string("a\0b ", 4), std::string("a\0b", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmedRight(c.input), c.right) << '"' << c.input << '"';
        EXPECT_EQ(trimmed(c.input), c.both) << '"' << c.input << '"';
        EXPECT_EQ(trimmedUpper(c.input), c.upper) << '"' << c.input << '"';
    }
    EXPECT_EQ(upperCase("az{@`AZ09"), "AZ{@`AZ09");
    EXPECT_EQ(upperCase('q'), 'Q');
    EXPECT_EQ(upperCase('\xE1'), '\xE1');
}

}  // namespace
}  // namespace qv
