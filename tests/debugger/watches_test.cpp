/*
 * Tests the watch list: adding, changing, deleting and clearing expressions, with out-of-range
 * indexes ignored. It also checks saving the expressions to a file and loading them back after the
 * ones already in a list. Last, it checks that evaluating an expression gives its value text or an
 * error string.
 */
#include "debugger/watches.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>


namespace vendrel::debugger {
namespace {

// Collects the expressions in list order so a whole list can be compared at once.
std::vector<std::string> Expressions(const WatchList& list) {
  std::vector<std::string> result;
  for (const Watch& watch : list.watches()) result.push_back(watch.expression);
  return result;
}

TEST(WatchList, AddChangeDeleteAndClear) {
  WatchList list;
  list.Add("a");
  list.Add("");  // nothing
  list.Add("b");
  list.Add("c");
  list.Change(1, "B");
  // Indexes 7 and -1 are out of range and leave the list unchanged; deleting index 0 from a, B, c
  // leaves B, c.
  list.Change(7, "ignored");
  list.Delete(0);
  list.Delete(-1);
  EXPECT_EQ(Expressions(list), (std::vector<std::string>{"B", "c"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(WatchList, SavedExpressionsLoadBackInOrder) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("watches_" + std::to_string(::getpid()) + ".txt");
  WatchList saved;
  saved.Add("global.n");
  saved.Add("x + 1");
  std::string error;
  ASSERT_TRUE(saved.Save(file.string(), error)) << error;
  WatchList loaded;
  loaded.Add("first");
  // Load appends after what is already listed, so "first" stays ahead of the loaded expressions.
  ASSERT_TRUE(loaded.Load(file.string(), error)) << error;
  EXPECT_EQ(Expressions(loaded), (std::vector<std::string>{"first", "global.n", "x + 1"}));
  std::filesystem::remove(file);
  // Once the file is removed, Load fails and fills the error string.
  EXPECT_FALSE(loaded.Load(file.string(), error));
  EXPECT_FALSE(error.empty());
}

TEST(EvaluateWatch, ValuesCompileErrorsAndRunErrors) {
  // Results use the debugger's value text, so 1/3 shows ten decimals; a parse failure gives
  // COMPILE ERROR and a failure while running gives an ERROR: message.
  EXPECT_EQ(EvaluateWatch("1/3"), "0.3333333333");
  EXPECT_EQ(EvaluateWatch("'a' + 'b'"), "ab");
  EXPECT_EQ(EvaluateWatch("1 +"), "COMPILE ERROR");
  EXPECT_EQ(EvaluateWatch("no_such_variable"), "ERROR: Unknown variable no_such_variable");
}

}  // namespace
}  // namespace vendrel::debugger
