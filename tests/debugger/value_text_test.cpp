/*
 * Checks how debugger values become display text. Whole reals print without decimals, and other
 * reals print in fixed decimals or exponent form, as the table shows. Strings pass through
 * unchanged, and VariableLine pads each name and drops zero characters.
 */
#include "debugger/value_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vendrel::debugger {
namespace {

TEST(ValueText, RealsTakeTheFewestDecimalsThatHoldThem) {
  struct Case {
    double value;
    const char* text;
  };
  // For example, -0.0 prints as "0", and 1e-11 rounds to ten zero decimals; 12345678901.5 switches
  // to exponent form, while the whole 1e15 does not.
  const Case cases[] = {
      {7.0, "7"},
      {-0.0, "0"},
      {-12.0, "-12"},
      {2.5, "2.50"},
      {0.125, "0.1250"},
      {1.0 / 3.0, "0.3333333333"},
      {-2.0 / 3.0, "-0.6666666667"},
      {0.000001, "0.000001"},
      {0.00000001, "0.00000001"},
      {1e-11, "0.0000000000"},
      {123456.789012345, "123456.7890000000"},
      {12345678901.5, "1.234567890E+10"},
      {1e15, "1000000000000000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValueText(interp::RValue(c.value)), c.text) << c.value;
}

TEST(ValueText, StringsStayAsTheyAre) {
  EXPECT_EQ(ValueText(interp::RValue(std::string("a\xE9 b"))), "a\xE9 b");
  EXPECT_EQ(ValueText(interp::RValue(std::string())), "");
}

TEST(VariableLine, PadsTheNameAndDropsZeroCharacters) {
  // After the colon the name is padded so the value starts in column 21 ("x:" plus 18 spaces); a
  // name already past that width gets no padding.
  EXPECT_EQ(VariableLine("x", interp::RValue(2.5)), "x:                  2.50\r\n");
  EXPECT_EQ(VariableLine("a_rather_long_variable_name", interp::RValue(1.0)),
            "a_rather_long_variable_name:1\r\n");
  // The embedded zero byte is removed, so "a\0b" shows as "ab".
  EXPECT_EQ(VariableLine("s", interp::RValue(std::string("a\0b", 3))),
            "s:                  ab\r\n");
}

}  // namespace
}  // namespace vendrel::debugger
