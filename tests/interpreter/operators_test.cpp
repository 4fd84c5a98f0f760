/*
 * Checks the language's operators by running short source snippets through the code runner and
 * comparing each outcome, turned into text by Show, with an expected string. Binary and unary
 * cases run twice, once with literal operands and once with operands taken from variables, so both
 * paths must give the same text. Separate tests check the column where an operator error is
 * reported. They also call ApplyBinary and ApplyUnary directly with raw operator codes, where the
 * right operand comes before the left and the left is overwritten with the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "code/code_operators.h"
#include "tests/code/code_runner.h"

namespace vendrel::interp {
namespace {

class OperatorsTest : public testing::CodeTest {};

// A result as text: a real as %.17g, a string quoted, an error as its message.
std::string Show(const testing::Outcome& outcome) {
  // The error is checked first, so a failed run shows only its message whatever value it holds.
  if (!outcome.error.empty()) return "error: " + outcome.Message();
  if (outcome.value.IsString()) return "'" + outcome.value.str.text() + "'";
  char buffer[40];
  // %.17g prints enough digits to tell any two doubles apart, so 1 - 0.9 shows as inexact while 6
  // still prints as "6"; 40 bytes covers its longest output.
  std::snprintf(buffer, sizeof buffer, "%.17g", outcome.value.real);
  return buffer;
}

// Operands and operator are source text pasted into an expression; expected is written in Show's
// format.
struct BinaryCase {
  const char* left;
  const char* op;
  const char* right;
  const char* expected;
};

// Every case runs twice: folded by the compiler and computed at run time
// from variables. Both must agree.
const BinaryCase kBinaryCases[] = {
    {"1", "+", "2", "3"},
    {"'a'", "+", "'b'", "'ab'"},
    {"'a'", "+", "1", "error: Wrong type of arguments to +."},
    {"1", "+", "'a'", "error: Wrong type of arguments to +."},
    {"5", "-", "7", "-2"},
    {"'a'", "-", "'b'", "error: Wrong type of arguments to -."},
    {"3", "*", "'ab'", "'ababab'"},
    {"0", "*", "'x'", "''"},
    {"-2", "*", "'x'", "''"},
    {"2.5", "*", "'x'", "'xx'"},
    {"3.5", "*", "'x'", "'xxxx'"},
    {"'ab'", "*", "3", "error: Wrong type of arguments to *."},
    {"1000000000000", "*", "'ab'", "error: Out of memory."},
    {"1000000000000", "*", "''", "''"},
    {"'ab'", "*", "'c'", "error: Wrong type of arguments to *."},
    {"1.5", "*", "4", "6"},
    {"7", "/", "2", "3.5"},
    {"5", "/", "0", "error: Division by 0."},
    {"'a'", "/", "0", "error: Wrong type of arguments to /."},
    {"7.5", "div", "2", "3"},
    {"-7", "div", "2", "-3"},
    {"5", "div", "0", "error: Division by 0."},
    {"'a'", "div", "1", "error: Wrong type of arguments to div."},
    {"5.5", "mod", "2", "1.5"},
    {"-7", "mod", "3", "-1"},
    {"7", "mod", "-3", "1"},
    {"5", "mod", "0", "error: Modulo by 0."},
    {"'a'", "mod", "0", "error: Wrong type of arguments to mod."},
    {"0.5", "&&", "1", "1"},
    {"0.4", "and", "1", "0"},
    {"0.4", "||", "0.4", "0"},
    {"0.4", "or", "0.5", "1"},
    {"1", "^^", "0", "1"},
    {"1", "xor", "1", "0"},
    {"'a'", "&&", "1", "error: Wrong type of arguments for &&."},
    {"1", "||", "'a'", "error: Wrong type of arguments for ||."},
    {"'a'", "^^", "1", "error: Wrong type of arguments for ^^."},
    {"5", "|", "2", "7"},
    {"6", "&", "3", "2"},
    {"6", "^", "3", "5"},
    {"2.5", "|", "0", "2"},
    {"3.5", "|", "0", "4"},
    {"'a'", "|", "0", "error: Wrong type of arguments for |."},
    {"'a'", "&", "0", "error: Wrong type of arguments for &."},
    {"'a'", "^", "0", "error: Wrong type of arguments for ^."},
    {"1", "<<", "3", "8"},
    {"1", "<<", "64", "0"},
    {"1", "<<", "127", "0"},
    {"5", "<<", "0", "5"},
    {"16", ">>", "2", "4"},
    {"-1", ">>", "60", "15"},
    {"-8", ">>", "1", "9.2233720368547758e+18"},
    {"-1", ">>", "64", "0"},
    {"'a'", "<<", "1", "error: Wrong type of arguments for <<."},
    {"1", ">>", "'a'", "error: Wrong type of arguments for >>."},
    {"1", "==", "1", "1"},
    {"1", "=", "2", "0"},
    {"1 - 0.9", "==", "0.1", "0"},
    // Fraction digits accumulate as value + factor * digit: 0.3 is 0.1 * 3.
    {"0.1 + 0.2", "==", "0.3", "1"},
    {"1", "!=", "2", "1"},
    {"1", "<>", "1", "0"},
    {"1", "<", "2", "1"},
    {"2", "<=", "2", "1"},
    {"3", ">", "2", "1"},
    {"2", ">=", "3", "0"},
    {"'abc'", "<", "'abd'", "1"},
    {"'B'", "<", "'a'", "1"},
    {"'ab'", "<", "'abc'", "1"},
    {"'abc'", "==", "'abc'", "1"},
    {"'\xe9'", ">", "'z'", "1"},
    {"'a'", "==", "1", "error: Cannot compare arguments."},
    {"1", "<", "'a'", "error: Cannot compare arguments."},
};

TEST_F(OperatorsTest, BinaryOperatorsFoldedAndAtRunTime) {
  for (const BinaryCase& c : kBinaryCases) {
    // Spaces around the operator keep word operators such as div, mod and xor from joining their
    // operands into one name.
    std::string expression = std::string(c.left) + " " + c.op + " " + c.right;
    testing::Outcome folded = testing::Run("return " + expression);
    EXPECT_EQ(Show(folded), c.expected) << "folded: " << expression;
    // Assigning the operands to l and r first keeps their values out of the constant expression,
    // so the operator is applied while running.
    testing::Outcome computed = testing::Run(std::string("var l, r; l = ") + c.left +
                                             "; r = " + c.right + "; return l " + c.op + " r");
    EXPECT_EQ(Show(computed), c.expected) << "run: " << expression;
    // An error here must come from running: the snippet itself has to have compiled.
    if (!computed.error.empty()) {
      EXPECT_TRUE(computed.compiled) << expression;
    }
  }
}

TEST_F(OperatorsTest, UnaryOperators) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {"not 0.5", "0"},  {"not 0.49", "1"}, {"!1", "0"},   {"-3", "-3"},
      {"+3", "3"},       {"~0", "-1"},      {"~5", "-6"},  {"~2.5", "-3"},
      {"-'a'", "error: Wrong type of arguments to unary operator."},
      {"!'a'", "error: Wrong type of arguments to unary operator."},
      {"+'a'", "error: Wrong type of arguments to unary operator."},
      {"~'a'", "error: Wrong type of arguments to unary operator."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(testing::Run(std::string("return ") + c.source)), c.expected) << c.source;
    // The same at run time, operand from a variable.
    std::string op(c.source, c.source[0] == 'n' ? 4 : 1);
    std::string operand(c.source + op.size());
    EXPECT_EQ(Show(testing::Run("var v; v = " + operand + "; return " + op + " v")), c.expected)
        << c.source;
  }
}

TEST_F(OperatorsTest, ErrorsStandAtTheRightOperand) {
  // The \r starts a new line, so columns restart there: in "x = a / b" the right operand b stands
  // at column 9.
  testing::Outcome outcome = testing::Run("var a, b; a = 1; b = 0;\rx = a / b");
  EXPECT_EQ(outcome.Message(), "Division by 0.");
  EXPECT_EQ(outcome.Column(), 9);
  // In "var a; a = 'q'; x = -a" the operand a is at column 22 and the minus sign at 21.
  outcome = testing::Run("var a; a = 'q'; x = -a");
  EXPECT_EQ(outcome.Message(), "Wrong type of arguments to unary operator.");
  EXPECT_EQ(outcome.Column(), 22);
}

TEST_F(OperatorsTest, UnknownOperatorCodesAreInternalErrors) {
  code::CCode code("x");
  RValue left(1.0);
  RValue right(2.0);
  // Code 203 is not a binary operator the function knows: it returns false and writes an internal
  // error into the error text.
  EXPECT_FALSE(ApplyBinary(code, 1, 203, right, left));
  EXPECT_NE(code::Errors().text.find("Internal error: unknown binary operator."),
            std::string::npos);
  // Clearing pending before the second call lets the unary error be recorded on its own.
  code::Errors().pending = false;
  EXPECT_FALSE(ApplyUnary(code, 1, 212, left));
  EXPECT_NE(code::Errors().text.find("Internal error: unknown unary operator."),
            std::string::npos);
}

TEST_F(OperatorsTest, ComparisonTurnsAStringOperandIntoACleanReal) {
  code::CCode code("x");
  RValue left(std::string("abc"));
  // Equal strings compared with code 206 leave the result in left, which must become real 1 with
  // its text emptied and not kept beside the number.
  ASSERT_TRUE(ApplyBinary(code, 1, 206, RValue(std::string("abc")), left));
  EXPECT_TRUE(left.IsReal());
  EXPECT_EQ(left.real, 1);
  EXPECT_TRUE(left.str.empty());
}

}  // namespace
}  // namespace vendrel::interp
