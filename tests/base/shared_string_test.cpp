/*
 * Tests that copies and assignments of SharedString share one byte buffer, and that each kind of
 * change through one copy (append, self-append, resize, clear, assign, a byte write through
 * Mutable) leaves the other copy as it was. They also check that a default value reads as empty
 * and can grow, that comparison orders bytes as unsigned and keeps embedded zeros, and that the
 * type is one pointer wide.
 */
#include "base/shared_string.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/value.h"

namespace vendrel::interp {
namespace {

TEST(SharedString, CopiesShareTheBytes) {
  SharedString original("a long enough text to live outside the string object");
  SharedString copy = original;
  EXPECT_EQ(copy.data(), original.data());
  SharedString assigned;
  assigned = copy;
  EXPECT_EQ(assigned.data(), original.data());
}

// Every change made through one copy leaves the other copies as they were.
TEST(SharedString, AChangeThroughACopyLeavesTheOthersAlone) {
  struct Case {
    const char* name;
    std::function<void(SharedString&)> change;
    const char* changed;
  };
  // The append-itself case reads from the very buffer it must unshare and grow.
  const Case cases[] = {
      {"append", [](SharedString& s) { s += "!"; }, "shared text!"},
      {"append itself", [](SharedString& s) { s += s; }, "shared textshared text"},
      {"shorten", [](SharedString& s) { s.resize(6); }, "shared"},
      {"clear", [](SharedString& s) { s.clear(); }, ""},
      {"assign", [](SharedString& s) { s = "other"; }, "other"},
      {"write a byte", [](SharedString& s) { s.Mutable()[0] = 'S'; }, "Shared text"},
  };
  for (const Case& c : cases) {
    SharedString original("shared text");
    SharedString copy = original;
    c.change(copy);
    EXPECT_EQ(copy, c.changed) << c.name;
    EXPECT_EQ(original, "shared text") << c.name;
  }
}

TEST(SharedString, NothingAssignedReadsAsEmpty) {
  SharedString nothing;
  EXPECT_TRUE(nothing.empty());
  EXPECT_EQ(nothing.size(), 0u);
  EXPECT_STREQ(nothing.c_str(), "");
  EXPECT_EQ(nothing, SharedString(std::string()));
  nothing += "grown";
  EXPECT_EQ(nothing, "grown");
}

TEST(SharedString, ComparesBytesAsUnsigned) {
  const SharedString high("\xE9");
  EXPECT_GT(high.compare("a"), 0);
  EXPECT_LT(SharedString("ab").compare("b"), 0);
  EXPECT_EQ(SharedString("ab").compare("ab"), 0);
  EXPECT_EQ(SharedString(std::string("a\0b", 3)).size(), 3u);
}

TEST(SharedString, AValueStaysSmall) {
  // One pointer wide, which keeps RValue within 24 bytes.
  EXPECT_EQ(sizeof(SharedString), sizeof(void*));
  EXPECT_LE(sizeof(RValue), 24u);
}

}  // namespace
}  // namespace vendrel::interp
