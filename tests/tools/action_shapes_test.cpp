// The stored shapes vpack knows for the standard actions match the action
// functions the runner registers, one for one, with their argument counts.
#include "tools/vpack/action_shapes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code/function_registry.h"
#include "runner/builtin_families.h"

namespace vendrel::vpack {
namespace {

TEST(ActionShapes, MatchTheRegisteredActionFunctions) {
  runner::RegisterAllFunctionFamilies();
  std::set<std::string> registered;
  for (int i = 0; i < code::BuiltinFunctionCount(); ++i) {
    const code::RBuiltinFunction& function = code::BuiltinFunctionAt(i);
    if (!function.name.starts_with("action_")) continue;
    registered.insert(function.name);
    const ActionShape* shape = FindActionShape(function.name);
    ASSERT_NE(shape, nullptr) << function.name;
    EXPECT_EQ(int(std::string(shape->argument_kinds).size()), function.argcount) << function.name;
  }
  EXPECT_EQ(registered.size(), 119u);
  EXPECT_EQ(FindActionShape("action_"), nullptr);
  EXPECT_EQ(FindActionShape("action_zzz"), nullptr);
  EXPECT_EQ(FindActionShape("sound_play"), nullptr);
}

}  // namespace
}  // namespace vendrel::vpack
