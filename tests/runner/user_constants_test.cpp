/*
 * Tests DefineUserConstants, which checks each game constant's name and evaluates its value text
 * in list order, so later constants can use earlier ones. A name already taken by a built-in keeps
 * the built-in value. On an invalid name or value it returns false, shows a message and leaves
 * only the built-in constants defined. The fixture resets interpreter state in headless mode
 * before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/constants.h"
#include "platform/message_box.h"
#include "runner/user_constants.h"
#include "tests/code/code_runner.h"

namespace vendrel::runner {
namespace {

class UserConstantsTest : public ::testing::Test {
 protected:
  // The failure test reads the shown message from captured stdout.
  void SetUp() override {
    testing::ResetState();
    platform::SetHeadless(true);
  }
  void TearDown() override { testing::RestoreDefaults(); }

  // Flags a missing or non-real constant as a failure and returns the value's real part.
  static double ConstantReal(const char* name) {
    interp::RValue value;
    EXPECT_TRUE(code::FindConstant(name, value)) << name;
    EXPECT_TRUE(value.IsReal()) << name;
    return value.real;
  }
};

TEST_F(UserConstantsTest, UserConstantsUseEarlierOnesAndLoseToBuiltins) {
  // Names are trimmed, so "  base  " defines base. c_red + 1 uses the built-in c_red, 255, giving
  // 256, and the later definition of c_red as 7 is ignored.
  std::vector<resources::GameConstant> constants = {
      {"  base  ", "c_red + 1"},
      {"twice", "base * 2"},
      {"c_red", "7"},
      {"greeting", "'hi' + ' there'"},
      {"_under_1", "-base"},
  };
  ASSERT_TRUE(DefineUserConstants(constants));
  EXPECT_EQ(ConstantReal("base"), 256);
  EXPECT_EQ(ConstantReal("twice"), 512);
  EXPECT_EQ(ConstantReal("c_red"), 255);
  EXPECT_EQ(ConstantReal("_under_1"), -256);
  interp::RValue value;
  ASSERT_TRUE(code::FindConstant("greeting", value));
  EXPECT_EQ(value.str, "hi there");
  // User constants can also be used in evaluated code.
  EXPECT_TRUE(testing::Eval("twice + 1").IsReal(513));
}

TEST_F(UserConstantsTest, InvalidUserConstantsStopWithTheirMessage) {
  struct Case {
    resources::GameConstant constant;
    const char* message;
  } cases[] = {
      {{"1abc", "1"}, "Constant name 1abc  is not valid."},
      {{"", "1"}, "Constant name   is not valid."},
      {{"a-b", "1"}, "Constant name a-b  is not valid."},
      {{"good", "1 +"}, "Value for constant good  is not valid."},
      {{"good", "unknown_thing"}, "Value for constant good  is not valid."},
      {{"good", "1 / 0"}, "Value for constant good  is not valid."},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    // Passes a span of just this one constant.
    EXPECT_FALSE(DefineUserConstants({&c.constant, 1}));
    std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // A failure must leave no error pending, and afterwards only the built-in constants may
    // remain.
    EXPECT_FALSE(code::Errors().pending);
    EXPECT_EQ(code::ConstantCount(), code::kBuiltinConstantCount);
  }
}

}  // namespace
}  // namespace vendrel::runner
