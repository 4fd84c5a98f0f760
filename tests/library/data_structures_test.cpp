/*
 * Tests the data-structure library in two ways: through the registered ds_* script functions via
 * Call, and through the CDS_List, CDS_Map, CDS_Priority and CDS_Grid classes directly. Small
 * reference implementations define the expected results: an insertion sort, a flat sorted array
 * searched in blocks, and unordered arrays with linear scans. Seeded random runs compare the real
 * structures against them after every step. CompareValues and the shared precision decide equality
 * and order throughout, including near-equal values whose equality is not transitive. The fixture
 * registers the functions and resets all structures and errors around each test, so ids start from
 * 0; the last tests cover the hexadecimal text form and the rejection of damaged text.
 */
#include "library/data_structures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "library/library.h"
#include "library_test_support.h"

namespace vendrel::library {
namespace {

using namespace vendrel::library::testing;

// Expected endings of the error reported for a missing id and for unreadable text; only the end of
// the last error is compared.
constexpr const char* kNoStructure = "Data structure with index does not exist.";
constexpr const char* kDamaged = "Cannot read data structure: the string is damaged.";

class DataStructureFunctions : public ::testing::Test {
 protected:
  // Registration must come before any Call; resetting structures and errors gives each test ids
  // from 0 and an empty LastError, which several tests check at their end.
  void SetUp() override {
    platform::SetHeadless(true);
    RegisterDataStructureFunctions();
    ResetDataStructures();
    ClearErrors();
  }
  // Discards whatever the test created so the next test inherits no ids or contents.
  void TearDown() override { ResetDataStructures(); }

  TemporaryDirectory directory_;  // the error log is written here
};

// Describes a value for failure messages.
std::string Show(const RValue& value) {
  // Strings are quoted so "1" and 1 look different in a failure message.
  return value.IsString() ? "\"" + value.str.text() + "\"" : std::to_string(value.real);
}

// Exact comparison rather than CompareValues, so near-equal reals that the precision merges still
// count as different; this lets the sort and priority checks see which of two equal values came
// first. A NaN matches another NaN, since a NaN never equals itself.
bool Same(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  if (a.IsString()) return a.str == b.str;
  return a.real == b.real || (std::isnan(a.real) && std::isnan(b.real));
}

// Comparison --------------------------------------------------------------

TEST_F(DataStructureFunctions, CompareValuesFollowsPrecisionKindAndByteOrder) {
  // Each case gives the pair, the precision in force and the sign expected from CompareValues(a,
  // b).
  struct Case {
    RValue a, b;
    double precision;
    int expected;
  };
  const Case cases[] = {
      {R(1), R(1 + 1e-9), 1e-8, 0},          // within ε
      {R(1), R(1 + 2e-8), 1e-8, -1},         // beyond ε
      {R(3), R(2), 1e-8, 1},
      {R(0.1 + 0.2), R(0.3), 1e-8, 0},
      {R(0.1 + 0.2), R(0.3), 0, 0},          // relative 1e-12 rule
      {R(1), R(1.000001), 0, -1},
      {R(0), R(5e-13), 0, 0},                // absolute floor 1e-12
      {R(0), R(2e-12), 0, -1},
      {R(1e6), R(1e6 + 5e-7), 0, 0},          // 1e6 * 1e-12 = 1e-6
      {R(5), R(7), 3, 0},                    // ds_set_precision(-3) gives 3
      {R(-1e300), S(""), 1e-8, -1},          // a real is below every string
      {S("a"), R(1e300), 1e-8, 1},
      {S("B"), S("a"), 1e-8, -1},            // bytes, case-sensitive
      {S("ab"), S("abc"), 1e-8, -1},         // a proper prefix is smaller
      {S("\xE9"), S("z"), 1e-8, 1},          // unsigned bytes
      {S("abc"), S("abc"), 1e-8, 0},
  };
  // Swapping the arguments must negate the result, so every case also checks antisymmetry.
  for (const Case& c : cases) {
    SetDataStructurePrecision(c.precision);
    EXPECT_EQ(CompareValues(c.a, c.b), c.expected) << Show(c.a) << " vs " << Show(c.b);
    EXPECT_EQ(CompareValues(c.b, c.a), -c.expected) << Show(c.b) << " vs " << Show(c.a);
  }
  // The negative argument passes through the script function and ends up stored as 3.
  Call("ds_set_precision", {R(-3)});
  EXPECT_EQ(DataStructurePrecision(), 3);
}

TEST_F(DataStructureFunctions, ListFindIndexUsesPrecision) {
  // The list holds the string "0.3", the real 0.3 and 1, in that order.
  double list = Real(Call("ds_list_create"));
  Call("ds_list_add", {R(list), S("0.3")});
  Call("ds_list_add", {R(list), R(0.3)});
  Call("ds_list_add", {R(list), R(1)});
  // 0.1 + 0.2 is not exactly 0.3 but matches index 1 under the default precision, and still does
  // under precision 0 through the relative rule; the string at index 0 never matches a real.
  EXPECT_EQ(Real(Call("ds_list_find_index", {R(list), R(0.1 + 0.2)})), 1);
  Call("ds_set_precision", {R(0)});
  EXPECT_EQ(Real(Call("ds_list_find_index", {R(list), R(0.1 + 0.2)})), 1);
  // Under precision 0, 1.000001 is too far from 1 to match, so the search gives -1.
  EXPECT_EQ(Real(Call("ds_list_find_index", {R(list), R(1.000001)})), -1);
  EXPECT_EQ(Real(Call("ds_list_find_index", {R(list), S("0.3")})), 0);
  // Strings match byte for byte with no numeric reading, so "0.30" finds nothing.
  EXPECT_EQ(Real(Call("ds_list_find_index", {R(list), S("0.30")})), -1);
}

// Ids and errors ----------------------------------------------------------

TEST_F(DataStructureFunctions, IdsAreReusedLowestFirstPerKind) {
  EXPECT_EQ(Real(Call("ds_list_create")), 0);
  EXPECT_EQ(Real(Call("ds_list_create")), 1);
  EXPECT_EQ(Real(Call("ds_list_create")), 2);
  // Map ids count from 0 even though three lists exist.
  EXPECT_EQ(Real(Call("ds_map_create")), 0);  // each kind has its own table
  Call("ds_list_destroy", {R(2)});
  Call("ds_list_destroy", {R(0)});
  // After 2 and 0 are destroyed, creation refills the lowest free id first: 0, then 2, then 3 as a
  // new one.
  EXPECT_EQ(Real(Call("ds_list_create")), 0);
  EXPECT_EQ(Real(Call("ds_list_create")), 2);
  EXPECT_EQ(Real(Call("ds_list_create")), 3);
  EXPECT_EQ(LastError(), "");
  // Ids are rounded halves to even: 0.5 is list 0.
  Call("ds_list_add", {R(0.5), R(7)});
  // The add at id 0.5 landed in list 0.
  EXPECT_EQ(Real(Call("ds_list_size", {R(0)})), 1);
}

TEST_F(DataStructureFunctions, EveryFunctionReportsAMissingStructure) {
  Call("ds_list_create");
  Call("ds_list_destroy", {R(0)});
  // (function, argument count): each is called with id 0 (destroyed or
  // never created) and further arguments of 1.
  const std::pair<const char*, int> calls[] = {
      {"ds_stack_destroy", 1}, {"ds_stack_size", 1}, {"ds_stack_push", 2},
      {"ds_stack_pop", 1}, {"ds_stack_write", 1}, {"ds_stack_read", 2},
      {"ds_queue_clear", 1}, {"ds_queue_dequeue", 1}, {"ds_queue_tail", 1},
      {"ds_list_destroy", 1}, {"ds_list_add", 2}, {"ds_list_find_value", 2},
      {"ds_list_sort", 2}, {"ds_map_add", 3}, {"ds_map_find_first", 1},
      {"ds_map_exists", 2}, {"ds_priority_add", 3}, {"ds_priority_delete_max", 1},
      {"ds_grid_get", 3}, {"ds_grid_resize", 3}, {"ds_grid_get_disk_sum", 4},
      {"ds_grid_value_exists", 6}, {"ds_grid_width", 1},
  };
  for (auto [name, argc] : calls) {
    ClearErrors();
    // Every argument is 1 except the id, so only the missing structure can cause the error.
    std::vector<RValue> arguments(size_t(argc), R(1));
    arguments[0] = R(0);
    RValue result = Call(name, arguments);
    EXPECT_TRUE(ErrorEndsWith(kNoStructure)) << name << ": " << LastError();
    // A missing structure gives the real 0, whatever the function normally returns.
    EXPECT_TRUE(result.IsReal() && result.real == 0) << name;
  }
  ClearErrors();
  Call("ds_map_create");
  // Map 0 exists now, yet the negative id and the not-yet-created id 1 are both reported missing.
  Call("ds_map_size", {R(-1)});
  EXPECT_TRUE(ErrorEndsWith(kNoStructure));
  ClearErrors();
  Call("ds_map_size", {R(1)});
  EXPECT_TRUE(ErrorEndsWith(kNoStructure));
}

// Stacks and queues -----------------------------------------------------------

TEST_F(DataStructureFunctions, StackAndQueueOrders) {
  double stack = Real(Call("ds_stack_create"));
  double queue = Real(Call("ds_queue_create"));
  // Both containers get 1 to 40 in the same order.
  for (int i = 1; i <= 40; ++i) {
    Call("ds_stack_push", {R(stack), R(i)});
    Call("ds_queue_enqueue", {R(queue), R(i)});
  }
  Call("ds_stack_push", {R(stack), S("top")});
  EXPECT_EQ(Str(Call("ds_stack_top", {R(stack)})), "top");
  EXPECT_EQ(Str(Call("ds_stack_pop", {R(stack)})), "top");
  // Once the pushed string is popped, the top is 40, the last real pushed, leaving 39 entries.
  EXPECT_EQ(Real(Call("ds_stack_pop", {R(stack)})), 40);
  EXPECT_EQ(Real(Call("ds_stack_size", {R(stack)})), 39);
  // Dequeue past the compaction point: order and size stay right.
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(Real(Call("ds_queue_dequeue", {R(queue)})), i);
  // 40 enqueued and 30 dequeued leave 10 entries, from 31 to 40.
  EXPECT_EQ(Real(Call("ds_queue_size", {R(queue)})), 10);
  EXPECT_EQ(Real(Call("ds_queue_head", {R(queue)})), 31);
  EXPECT_EQ(Real(Call("ds_queue_tail", {R(queue)})), 40);
  Call("ds_queue_enqueue", {R(queue), S("last")});
  EXPECT_EQ(Str(Call("ds_queue_tail", {R(queue)})), "last");
  for (int i = 31; i <= 40; ++i) EXPECT_EQ(Real(Call("ds_queue_dequeue", {R(queue)})), i);
  EXPECT_EQ(Str(Call("ds_queue_dequeue", {R(queue)})), "last");
  // Empty containers give 0 and stay empty.
  EXPECT_EQ(Real(Call("ds_queue_dequeue", {R(queue)})), 0);
  EXPECT_EQ(Real(Call("ds_queue_head", {R(queue)})), 0);
  EXPECT_EQ(Real(Call("ds_queue_size", {R(queue)})), 0);
  EXPECT_EQ(Real(Call("ds_queue_empty", {R(queue)})), 1);
  Call("ds_stack_clear", {R(stack)});
  EXPECT_EQ(Real(Call("ds_stack_pop", {R(stack)})), 0);
  EXPECT_EQ(Real(Call("ds_stack_top", {R(stack)})), 0);
  EXPECT_EQ(Real(Call("ds_stack_empty", {R(stack)})), 1);
  // Popping and peeking at empty containers raises no error.
  EXPECT_EQ(LastError(), "");
}

// Lists --------------------------------------------------------------------

std::vector<RValue> ListContents(double list) {
  // Reads the list back by calling ds_list_find_value for each position below ds_list_size.
  std::vector<RValue> values;
  int64_t size = int64_t(Real(Call("ds_list_size", {R(list)})));
  for (int64_t i = 0; i < size; ++i) values.push_back(Call("ds_list_find_value", {R(list), R(double(i))}));
  return values;
}

TEST_F(DataStructureFunctions, ListPositionsOutsideDoNothing) {
  // The list goes from [1] to ["a", 1] and then ["a", 1, "z"]; inserts at 4 and -1 and the replace
  // at 3 are ignored, the replace at 1 gives ["a", 2, "z"], and both deletes fall outside.
  double list = Real(Call("ds_list_create"));
  Call("ds_list_add", {R(list), R(1)});
  Call("ds_list_insert", {R(list), R(0), S("a")});   // front
  Call("ds_list_insert", {R(list), R(2), S("z")});   // at count: append
  Call("ds_list_insert", {R(list), R(4), S("x")});   // beyond: nothing
  Call("ds_list_insert", {R(list), R(-1), S("x")});
  Call("ds_list_replace", {R(list), R(3), S("x")});  // at count: nothing
  Call("ds_list_replace", {R(list), R(1), R(2)});
  Call("ds_list_delete", {R(list), R(3)});
  Call("ds_list_delete", {R(list), R(-1)});
  std::vector<RValue> values = ListContents(list);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(Str(values[0]), "a");
  EXPECT_EQ(Real(values[1]), 2);
  EXPECT_EQ(Str(values[2]), "z");
  // Deleting the front shifts the rest down to [2, "z"].
  Call("ds_list_delete", {R(list), R(0)});
  EXPECT_EQ(Real(Call("ds_list_find_value", {R(list), R(0)})), 2);
  // Out-of-range reads give 0 and, as the final check shows, raise no error.
  EXPECT_EQ(Real(Call("ds_list_find_value", {R(list), R(2)})), 0);
  EXPECT_EQ(Real(Call("ds_list_find_value", {R(list), R(-1)})), 0);
  EXPECT_EQ(LastError(), "");
}

TEST_F(DataStructureFunctions, ListSortOrdersRealsBeforeStrings) {
  double list = Real(Call("ds_list_create"));
  // Added in the order "b", 2, "a", 1.
  for (const RValue& value : {S("b"), R(2), S("a"), R(1)}) Call("ds_list_add", {R(list), value});
  // The ascending sort puts reals first, because a real compares below every string.
  Call("ds_list_sort", {R(list), R(1)});
  std::vector<RValue> ascending = ListContents(list);
  EXPECT_EQ(Real(ascending[0]), 1);
  EXPECT_EQ(Real(ascending[1]), 2);
  EXPECT_EQ(Str(ascending[2]), "a");
  EXPECT_EQ(Str(ascending[3]), "b");
  // Descending is the exact reverse here, as no two values are equal.
  Call("ds_list_sort", {R(list), R(0)});
  std::vector<RValue> descending = ListContents(list);
  EXPECT_EQ(Str(descending[0]), "b");
  EXPECT_EQ(Str(descending[1]), "a");
  EXPECT_EQ(Real(descending[2]), 2);
  EXPECT_EQ(Real(descending[3]), 1);
}

TEST_F(DataStructureFunctions, ListSortOfEqualValues) {
  // 1 and 1 + 1e-9 are equal under the precision but tell apart exactly.
  const double a = 1.0, b = 1.0 + 1e-9, c = 1.0 + 2e-9;
  double list = Real(Call("ds_list_create"));
  // Added in the order b, 0, a, c, where a, b and c are equal under the precision.
  for (double value : {b, 0.0, a, c}) Call("ds_list_add", {R(list), R(value)});
  Call("ds_list_sort", {R(list), R(1)});  // ascending keeps equal values in order
  std::vector<RValue> values = ListContents(list);
  EXPECT_EQ(values[0].real, 0.0);
  // Ascending keeps b before a and a before c, their insertion order, even though b is exactly
  // larger than a.
  EXPECT_EQ(values[1].real, b);
  EXPECT_EQ(values[2].real, a);
  EXPECT_EQ(values[3].real, c);
  Call("ds_list_sort", {R(list), R(0)});  // descending puts later equal values first
  values = ListContents(list);
  // Descending reverses the order of equal values: c, a, b, then 0.
  EXPECT_EQ(values[0].real, c);
  EXPECT_EQ(values[1].real, a);
  EXPECT_EQ(values[2].real, b);
  EXPECT_EQ(values[3].real, 0.0);
}

// The insertion sort that defines the order of ds_list_sort.
void ReferenceSort(std::vector<RValue>& values, bool ascending) {
  // Each new element moves left one swap at a time until it no longer needs to go before its
  // neighbour. With near-equal values equality is not transitive, so the final order depends on
  // exactly which pairs get compared, and this algorithm fixes those pairs.
  for (size_t i = 1; i < values.size(); ++i)
    for (size_t k = i; k > 0; --k) {
      int order = CompareValues(values[k - 1], values[k]);
      // Ascending stops at the first left neighbour that is not greater, so equal values keep
      // their order. Descending stops only at a strictly greater neighbour and swaps past equal
      // ones, which reverses the order of equals.
      if (ascending ? order <= 0 : order > 0) break;
      std::swap(values[k - 1], values[k]);
    }
}

RValue RandomValue(std::mt19937& random, bool near_equal) {
  // Picks 0 and 1, a fifth, give a one-letter string from a to d, sometimes followed by x; the
  // rest give whole numbers from 0 to 19.
  int pick = int(random() % 10);
  if (pick < 2) return S(std::string(1, char('a' + random() % 4)) + (random() % 2 ? "x" : ""));
  // Under a precision of 1e-8, base and base + 6e-9 are equal, and so are base + 6e-9 and base +
  // 1.2e-8, but base and base + 1.2e-8 are not.
  double base = double(random() % 20);
  // Steps of 6e-9 chain values that are equal to their neighbours only.
  if (near_equal && pick < 5) base += double(random() % 4) * 6e-9;
  return R(base);
}

TEST_F(DataStructureFunctions, ListSortMatchesInsertionSortOnRandomLists) {
  // The fixed seed gives every run the same 200 lists.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    // Odd rounds add near-equal chains, and over four rounds every pairing of near_equal and
    // direction occurs; lengths run from 0 to 59, including empty lists.
    bool near_equal = round % 2 == 1;
    bool ascending = round % 4 < 2;
    std::vector<RValue> values(size_t(random() % 60));
    for (RValue& value : values) value = RandomValue(random, near_equal);
    CDS_List list;
    for (const RValue& value : values) list.Add(value);
    // CDS_List is sorted directly, with no id or script call involved.
    list.Sort(ascending);
    ReferenceSort(values, ascending);
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_TRUE(Same(list.FindValue(int64_t(i)), values[i]))
          << "round " << round << " position " << i;
  }
}

// Maps ---------------------------------------------------------------------

TEST_F(DataStructureFunctions, MapDuplicateKeysAndNeighbours) {
  double map = Real(Call("ds_map_create"));
  Call("ds_map_add", {R(map), R(5), S("x")});
  // Adding an existing key stores a second entry instead of replacing the first, so the size is 2
  // and lookups find "x", the first added.
  Call("ds_map_add", {R(map), R(5), S("y")});
  EXPECT_EQ(Real(Call("ds_map_size", {R(map)})), 2);
  EXPECT_EQ(Str(Call("ds_map_find_value", {R(map), R(5)})), "x");
  // Replace and delete act on that first entry, so once "z" is deleted the remaining "y" is found.
  Call("ds_map_replace", {R(map), R(5), S("z")});
  EXPECT_EQ(Str(Call("ds_map_find_value", {R(map), R(5)})), "z");
  Call("ds_map_delete", {R(map), R(5)});
  EXPECT_EQ(Real(Call("ds_map_size", {R(map)})), 1);
  EXPECT_EQ(Str(Call("ds_map_find_value", {R(map), R(5)})), "y");
  Call("ds_map_replace", {R(map), R(6), S("none")});  // missing key: nothing
  EXPECT_EQ(Real(Call("ds_map_size", {R(map)})), 1);

  Call("ds_map_clear", {R(map)});
  // Keys 9, 1 and 5 get values 90, 10 and 50; insertion order does not matter because keys are
  // kept in order.
  for (double key : {9.0, 1.0, 5.0}) Call("ds_map_add", {R(map), R(key), R(key * 10)});
  struct Case {
    const char* function;
    double key;
    double expected;
  };
  // Previous gives the largest key strictly below the given one, and next the smallest strictly
  // above; with no such key both give 0. Value lookups use the precision, so 9 + 1e-9 still finds
  // 90.
  const Case cases[] = {
      {"ds_map_find_previous", 100, 9}, {"ds_map_find_previous", 5, 1},
      {"ds_map_find_previous", 6, 5},   {"ds_map_find_previous", 1, 0},
      {"ds_map_find_previous", 0, 0},   {"ds_map_find_next", 0, 1},
      {"ds_map_find_next", 1, 5},       {"ds_map_find_next", 6, 9},
      {"ds_map_find_next", 9, 0},       {"ds_map_find_value", 9, 90},
      {"ds_map_find_value", 9 + 1e-9, 90}, {"ds_map_find_value", 4, 0},
      {"ds_map_exists", 1, 1},          {"ds_map_exists", 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Real(Call(c.function, {R(map), R(c.key)})), c.expected)
        << c.function << "(" << c.key << ")";
  EXPECT_EQ(Real(Call("ds_map_find_first", {R(map)})), 1);
  EXPECT_EQ(Real(Call("ds_map_find_last", {R(map)})), 9);
  // Strings sort after all reals, so "b" becomes the last key and "a" is the next key after 1000.
  Call("ds_map_add", {R(map), S("b"), R(0)});
  Call("ds_map_add", {R(map), S("a"), R(0)});
  EXPECT_EQ(Str(Call("ds_map_find_last", {R(map)})), "b");
  EXPECT_EQ(Str(Call("ds_map_find_next", {R(map), R(1000)})), "a");
  // Even the empty string is above every real, so the key before it is 9.
  EXPECT_EQ(Real(Call("ds_map_find_previous", {R(map), S("")})), 9);
  double empty = Real(Call("ds_map_create"));
  // An empty map answers every search with 0.
  EXPECT_EQ(Real(Call("ds_map_find_first", {R(empty)})), 0);
  EXPECT_EQ(Real(Call("ds_map_find_previous", {R(empty), R(3)})), 0);
  EXPECT_EQ(Real(Call("ds_map_find_next", {R(empty), R(3)})), 0);
  EXPECT_EQ(LastError(), "");
}

// The flat sorted array with the binary searches that define the map.
class ReferenceMap {
 public:
  // Gives the first index whose key is not less than the given one, or -1 when all keys are
  // smaller. The window is halved only while it holds more than 8 keys and is then scanned in
  // order. Near-equal keys compare inconsistently, so the answer depends on which keys get probed;
  // the random test expects CDS_Map to give these same answers.
  int64_t Lower(const RValue& key) const {
    int64_t low = 0, high = int64_t(keys.size()) - 1;
    while (high - low + 1 > 8) {
      int64_t mid = (low + high) / 2;
      if (CompareValues(keys[size_t(mid)], key) < 0) low = mid + 1; else high = mid;
    }
    for (int64_t i = low; i <= high; ++i)
      if (CompareValues(keys[size_t(i)], key) >= 0) return i;
    return -1;
  }
  // Gives the last index whose key is not greater than the given one, or -1 when all are greater.
  // Setting low = mid keeps the middle key in the window, which still shrinks because mid exceeds
  // low whenever the window holds more than 8 keys.
  int64_t Upper(const RValue& key) const {
    int64_t low = 0, high = int64_t(keys.size()) - 1;
    while (high - low + 1 > 8) {
      int64_t mid = (low + high) / 2;
      if (CompareValues(keys[size_t(mid)], key) > 0) high = mid - 1; else low = mid;
    }
    int64_t found = -1;
    for (int64_t i = low; i <= high; ++i)
      if (CompareValues(keys[size_t(i)], key) <= 0) found = i;
    return found;
  }
  // The first key equal to the given one: Lower's result, if that key compares equal.
  int64_t Equal(const RValue& key) const {
    int64_t i = Lower(key);
    return i >= 0 && CompareValues(keys[size_t(i)], key) == 0 ? i : -1;
  }
  // Keys in ascending order, with each value at the same position as its key.
  std::vector<RValue> keys, values;
};

TEST_F(DataStructureFunctions, MapMatchesTheFlatArrayUnderRandomOperations) {
  // Enough entries to spread the map over many blocks; near-equal keys and
  // precision changes make the comparison inconsistent on purpose.
  std::mt19937 random(777);
  CDS_Map map;
  ReferenceMap reference;
  // One key in 8 is a single lowercase letter; the rest are 0 to 2999 plus 0, 4e-9, 8e-9 or
  // 1.2e-8, forming chains whose neighbours are equal under 1e-8 while the ends are not.
  auto random_key = [&]() -> RValue {
    if (random() % 8 == 0) return S(std::string(1, char('a' + random() % 26)));
    return R(double(random() % 3000) + double(random() % 4) * 4e-9);
  };
  for (int step = 0; step < 20000; ++step) {
    // The precision changes while the map already holds keys ordered under the old one, and both
    // sides must keep agreeing. Under 0.5, all four offsets of one whole number are equal, while
    // whole numbers stay distinct.
    if (step == 12000) SetDataStructurePrecision(0);
    if (step == 16000) SetDataStructurePrecision(0.5);
    RValue key = random_key();
    // Operations 0 to 4 add, 5 and 6 delete, 7 replaces, and 8 and 9 only run the checks below.
    int operation = int(random() % 10);
    if (operation < 5) {
      RValue value = R(step);
      map.Add(key, value);
      // A new key goes after the last key not greater than it, so it follows its equals and
      // duplicates stay in insertion order.
      size_t at = size_t(reference.Upper(key) + 1);
      reference.keys.insert(reference.keys.begin() + std::ptrdiff_t(at), key);
      reference.values.insert(reference.values.begin() + std::ptrdiff_t(at), value);
    } else if (operation < 7) {
      map.Delete(key);
      // Delete and replace touch only the first equal key, as Equal finds it, and do nothing when
      // no key matches.
      int64_t i = reference.Equal(key);
      if (i >= 0) {
        reference.keys.erase(reference.keys.begin() + i);
        reference.values.erase(reference.values.begin() + i);
      }
    } else if (operation == 7) {
      map.Replace(key, R(-step));
      int64_t i = reference.Equal(key);
      if (i >= 0) reference.values[size_t(i)] = R(-step);
    }
    int64_t lower = reference.Lower(key), upper = reference.Upper(key);
    int64_t equal = reference.Equal(key);
    RValue expected_value = equal >= 0 ? reference.values[size_t(equal)] : RValue();
    // The previous key is the one before Lower's index, or none when Lower is 0. When Lower is -1
    // every key is smaller, so the last key is the previous one unless the map is empty.
    RValue expected_previous = lower > 0 ? reference.keys[size_t(lower - 1)]
                               : lower == 0 || reference.keys.empty() ? RValue()
                                                                     : reference.keys.back();
    // The next key is the one after Upper's index, which is the first key when Upper is -1.
    RValue expected_next = upper + 1 < int64_t(reference.keys.size())
                               ? reference.keys[size_t(upper + 1)] : RValue();
    ASSERT_EQ(map.Size(), int64_t(reference.keys.size())) << "step " << step;
    ASSERT_TRUE(Same(map.FindValue(key), expected_value)) << "step " << step;
    ASSERT_EQ(map.Exists(key), equal >= 0) << "step " << step;
    ASSERT_TRUE(Same(map.FindPrevious(key), expected_previous)) << "step " << step;
    ASSERT_TRUE(Same(map.FindNext(key), expected_next)) << "step " << step;
  }
  // Keeps the front and back reads below from touching an empty vector.
  ASSERT_FALSE(reference.keys.empty());
  EXPECT_TRUE(Same(map.FindFirst(), reference.keys.front()));
  EXPECT_TRUE(Same(map.FindLast(), reference.keys.back()));
}

// Priority queues ------------------------------------------------------------

// The unordered arrays and linear scans that define the priority queue.
class ReferencePriority {
 public:
  // The index of the first stored value equal under CompareValues, or -1.
  int64_t FindValue(const RValue& value) const {
    for (size_t i = 0; i < values.size(); ++i)
      if (CompareValues(values[i], value) == 0) return int64_t(i);
    return -1;
  }
  // Finds the minimum priority for sign -1 or the maximum for sign 1, and replaces the best only
  // when a later priority compares strictly beyond it. The earliest of equal extremes therefore
  // wins; an empty queue gives -1.
  int64_t Extreme(int sign) const {
    if (values.empty()) return -1;
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
      if (CompareValues(priorities[i], priorities[best]) == sign) best = i;
    return int64_t(best);
  }
  // Moves the last pair into the removed slot and drops the end, so array order, and with it the
  // order of ties, changes on every removal; an index of -1 returns an empty RValue and changes
  // nothing.
  RValue Remove(int64_t i) {
    if (i < 0) return RValue();
    RValue value = values[size_t(i)];
    values[size_t(i)] = values.back();
    priorities[size_t(i)] = priorities.back();
    values.pop_back();
    priorities.pop_back();
    return value;
  }
  std::vector<RValue> values, priorities;
};

TEST_F(DataStructureFunctions, PriorityEarliestOfEqualExtremesWins) {
  // Added as "a" with 3, "b" with 1, "c" with 3 and "d" with 1.
  double queue = Real(Call("ds_priority_create"));
  Call("ds_priority_add", {R(queue), S("a"), R(3)});
  Call("ds_priority_add", {R(queue), S("b"), R(1)});
  Call("ds_priority_add", {R(queue), S("c"), R(3)});
  Call("ds_priority_add", {R(queue), S("d"), R(1)});
  // Of the two entries with priority 1, "b" came first, and of the two with 3, "a".
  EXPECT_EQ(Str(Call("ds_priority_find_min", {R(queue)})), "b");
  EXPECT_EQ(Str(Call("ds_priority_find_max", {R(queue)})), "a");
  // Removing "b" moves the last pair ("d") into its place.
  EXPECT_EQ(Str(Call("ds_priority_delete_min", {R(queue)})), "b");
  // After "b" is removed, "a", "d" and "c" remain, and "d" is the only one left with priority 1.
  EXPECT_EQ(Str(Call("ds_priority_delete_min", {R(queue)})), "d");
  // Raising c to 10 makes it the maximum; a value not in the queue has priority 0.
  Call("ds_priority_change_priority", {R(queue), S("c"), R(10)});
  EXPECT_EQ(Real(Call("ds_priority_find_priority", {R(queue), S("c")})), 10);
  EXPECT_EQ(Real(Call("ds_priority_find_priority", {R(queue), S("q")})), 0);
  EXPECT_EQ(Str(Call("ds_priority_delete_max", {R(queue)})), "c");
  Call("ds_priority_delete_value", {R(queue), S("a")});
  // Deleting "a" by value leaves the queue empty, and then min and max give 0.
  EXPECT_EQ(Real(Call("ds_priority_empty", {R(queue)})), 1);
  EXPECT_EQ(Real(Call("ds_priority_delete_min", {R(queue)})), 0);
  EXPECT_EQ(Real(Call("ds_priority_find_max", {R(queue)})), 0);
  EXPECT_EQ(LastError(), "");
}

TEST_F(DataStructureFunctions, PriorityMatchesTheLinearScansUnderRandomOperations) {
  std::mt19937 random(4242);
  // Round 0 uses whole-number priorities; round 1 adds near-equal priorities and values; round 2
  // adds NaN priorities as well.
  for (int round = 0; round < 3; ++round) {
    CDS_Priority queue;
    ReferencePriority reference;
    // Of 40 picks, pick 0 gives a string from a to c and pick 1 gives NaN in round 2. From round 1
    // on, picks below 8 that stay real add an offset of up to 1.2e-8 to a whole number below 50.
    auto random_priority = [&]() -> RValue {
      int pick = int(random() % 40);
      if (pick == 0) return S(std::string(1, char('a' + random() % 3)));
      if (pick == 1 && round == 2) return R(std::nan(""));
      double base = double(random() % 50);
      if (round >= 1 && pick < 8) base += double(random() % 4) * 4e-9;  // near-equal
      return R(base);
    };
    // A fifth of the values are strings of 0 to 29; the rest are below 300, with offsets of up to
    // 1.2e-8 from round 1 on.
    auto random_value = [&]() -> RValue {
      if (random() % 5 == 0) return S(std::to_string(random() % 30));
      return R(double(random() % 300) + (round >= 1 ? double(random() % 3) * 6e-9 : 0.0));
    };
    for (int step = 0; step < 6000; ++step) {
      // 0 to 4 add, 5 changes a priority, 6 deletes by value, 7 and 8 delete the minimum and
      // maximum, and 9 to 11 only check.
      int operation = int(random() % 12);
      RValue value = random_value();
      if (operation < 5) {
        RValue priority = random_priority();
        queue.Add(value, priority);
        reference.values.push_back(value);
        reference.priorities.push_back(priority);
      } else if (operation == 5) {
        RValue priority = random_priority();
        queue.ChangePriority(value, priority);
        // Changes and deletes act on the first value equal to the given one, or do nothing when
        // none is.
        int64_t i = reference.FindValue(value);
        if (i >= 0) reference.priorities[size_t(i)] = priority;
      } else if (operation == 6) {
        queue.DeleteValue(value);
        reference.Remove(reference.FindValue(value));
      } else if (operation == 7) {
        ASSERT_TRUE(Same(queue.DeleteMin(), reference.Remove(reference.Extreme(-1))))
            << "round " << round << " step " << step;
      } else if (operation == 8) {
        ASSERT_TRUE(Same(queue.DeleteMax(), reference.Remove(reference.Extreme(1))))
            << "round " << round << " step " << step;
      }
      // After every step, the priority of the step's value, the minimum and maximum values and the
      // size must all match the scans.
      int64_t found = reference.FindValue(value);
      ASSERT_TRUE(Same(queue.FindPriority(value),
                       found >= 0 ? reference.priorities[size_t(found)] : RValue()))
          << "round " << round << " step " << step;
      int64_t minimum = reference.Extreme(-1), maximum = reference.Extreme(1);
      ASSERT_TRUE(Same(queue.FindMin(), minimum >= 0 ? reference.values[size_t(minimum)] : RValue()))
          << "round " << round << " step " << step;
      ASSERT_TRUE(Same(queue.FindMax(), maximum >= 0 ? reference.values[size_t(maximum)] : RValue()))
          << "round " << round << " step " << step;
      ASSERT_EQ(queue.Size(), int64_t(reference.values.size()));
    }
  }
}

// Scripted operations on exact ties and removals, each result and the
// order the queue drains in checked against the linear scans.
TEST_F(DataStructureFunctions, PriorityTiesAndDeletesFollowTheArrayOrder) {
  struct Step {
    char operation;  // a: add, c: change priority, v: delete value, n/x: delete min/max
    // Value and priority stay empty for steps that do not use them.
    RValue value;
    RValue priority;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // In the second case, deleting "a" moves "d", the last pair, into index 0 ahead of "b", so the
  // next minimum with priority 1 is "d".
  std::vector<Case> cases = {
      {"one priority for all",
       {{'a', S("a"), R(5)}, {'a', S("b"), R(5)}, {'a', S("c"), R(5)}, {'a', S("d"), R(5)},
        {'a', S("e"), R(5)}, {'n', {}, {}}, {'x', {}, {}}, {'n', {}, {}}}},
      {"the last pair moves in front of its equals",
       {{'a', S("a"), R(1)}, {'a', S("b"), R(1)}, {'a', S("c"), R(2)}, {'a', S("d"), R(1)},
        {'v', S("a"), {}}, {'n', {}, {}}, {'x', {}, {}}}},
      {"removing the first of two equal values",
       {{'a', R(7), R(3)}, {'a', R(8), R(3)}, {'a', R(7), R(1)}, {'a', R(9), R(3)},
        {'v', R(7), {}}, {'n', {}, {}}, {'v', R(7), {}}, {'x', {}, {}}}},
      {"a change onto an existing tie",
       {{'a', S("p"), R(4)}, {'a', S("q"), R(2)}, {'a', S("r"), R(4)}, {'a', S("s"), R(3)},
        {'c', S("s"), R(4)}, {'x', {}, {}}, {'c', S("q"), R(4)}, {'x', {}, {}}, {'n', {}, {}}}},
      {"string priorities and reals tied",
       {{'a', R(1), S("k")}, {'a', R(2), R(0)}, {'a', R(3), S("k")}, {'a', R(4), R(0)},
        {'a', R(5), S("a")}, {'x', {}, {}}, {'n', {}, {}}, {'v', R(5), {}}, {'x', {}, {}}}},
      {"searches by value before and after more adds",
       {{'a', R(1), R(2)}, {'a', R(2), R(2)}, {'c', R(2), R(1)}, {'a', R(2), R(1)},
        {'a', R(1), R(1)}, {'n', {}, {}}, {'c', R(1), R(0)}, {'v', R(2), {}}, {'a', R(3), R(0)},
        {'x', {}, {}}}},
      {"deletes down to empty and refilled",
       {{'a', S("a"), R(1)}, {'a', S("b"), R(1)}, {'n', {}, {}}, {'n', {}, {}}, {'n', {}, {}},
        {'x', {}, {}}, {'a', S("c"), R(1)}, {'a', S("d"), R(1)}, {'v', S("c"), {}}}},
  };
  // More equal priorities than a small group holds, thinned out and
  // refilled.
  Case crowd{"a hundred equal priorities", {}};
  // In 100 adds, every third value, 34 in all, gets priority 2 and the other 66 get 7.
  for (int i = 0; i < 100; ++i) crowd.steps.push_back({'a', R(i), R(i % 3 == 0 ? 2 : 7)});
  // Removes values 0, 7, ..., 98, fifteen in all, each moving the last pair into its slot.
  for (int i = 0; i < 100; i += 7) crowd.steps.push_back({'v', R(i), {}});
  // Thirty alternating deletes follow, starting with the minimum, leaving 55 entries; the 20 adds
  // after them bring the total to 75 for the final drain.
  for (int i = 0; i < 30; ++i) crowd.steps.push_back({i % 2 ? 'x' : 'n', {}, {}});
  for (int i = 0; i < 20; ++i) crowd.steps.push_back({'a', R(200 + i), R(7)});
  cases.push_back(crowd);
  for (const Case& c : cases) {
    CDS_Priority queue;
    ReferencePriority reference;
    // A 'v' step with a value not present passes -1 to Remove, which leaves the reference
    // unchanged.
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i));
      switch (step.operation) {
        case 'a':
          queue.Add(step.value, step.priority);
          reference.values.push_back(step.value);
          reference.priorities.push_back(step.priority);
          break;
        case 'c': {
          queue.ChangePriority(step.value, step.priority);
          int64_t found = reference.FindValue(step.value);
          if (found >= 0) reference.priorities[size_t(found)] = step.priority;
          break;
        }
        case 'v':
          queue.DeleteValue(step.value);
          reference.Remove(reference.FindValue(step.value));
          break;
        case 'n':
          EXPECT_TRUE(Same(queue.DeleteMin(), reference.Remove(reference.Extreme(-1))));
          break;
        case 'x':
          EXPECT_TRUE(Same(queue.DeleteMax(), reference.Remove(reference.Extreme(1))));
          break;
      }
    }
    SCOPED_TRACE(c.name);
    // Drains by repeated delete-min until the reference is empty, checking the order of every
    // remaining entry; the queue must then be empty too.
    while (!reference.values.empty()) {
      RValue expected = reference.Remove(reference.Extreme(-1));
      RValue drained = queue.DeleteMin();
      ASSERT_TRUE(Same(drained, expected)) << Show(drained) << " instead of " << Show(expected);
    }
    EXPECT_EQ(queue.Size(), 0);
  }
}

// Grids --------------------------------------------------------------------

TEST_F(DataStructureFunctions, GridRegionsDisksAndStatistics) {
  // 5 cells wide and 4 high.
  double grid = Real(Call("ds_grid_create", {R(5), R(4)}));
  EXPECT_EQ(Real(Call("ds_grid_width", {R(grid)})), 5);
  EXPECT_EQ(Real(Call("ds_grid_height", {R(grid)})), 4);
  // The corners (3, 2) and (1, -5) are put in order and clipped, setting x 1 to 3 and y 0 to 2:
  // nine cells of 2, a sum of 18.
  Call("ds_grid_set_region", {R(grid), R(3), R(2), R(1), R(-5), R(2)});  // corners swapped, clipped
  EXPECT_EQ(Real(Call("ds_grid_get_sum", {R(grid), R(0), R(0), R(4), R(3)})), 2 * 3 * 3);
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(3), R(2)})), 2);
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(4), R(2)})), 0);
  // A read outside the grid gives 0.
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(5), R(0)})), 0);  // outside
  // Tripling makes those nine cells 6 while the other eleven stay 0, a mean of 6 * 9 / 20 = 2.7.
  Call("ds_grid_multiply_region", {R(grid), R(0), R(0), R(4), R(3), R(3)});
  EXPECT_EQ(Real(Call("ds_grid_get_max", {R(grid), R(0), R(0), R(4), R(3)})), 6);
  EXPECT_EQ(Real(Call("ds_grid_get_min", {R(grid), R(0), R(0), R(4), R(3)})), 0);
  EXPECT_DOUBLE_EQ(Real(Call("ds_grid_get_mean", {R(grid), R(0), R(0), R(4), R(3)})),
                   6.0 * 9 / 20);

  // The disk of radius 1 around (2, 1): (2,1) and its 4 neighbours.
  Call("ds_grid_clear", {R(grid), R(0)});
  Call("ds_grid_add_disk", {R(grid), R(2), R(1), R(1), R(1)});
  EXPECT_EQ(Real(Call("ds_grid_get_sum", {R(grid), R(0), R(0), R(4), R(3)})), 5);
  // Radius 1 reaches the four orthogonal neighbours but not the diagonals, so (1, 0) stays 0 while
  // (2, 0) is 1.
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(1), R(0)})), 0);
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(2), R(0)})), 1);
  // Radius 1.5 also covers the diagonals, about 1.41 away, but they hold 0, so the sum is still 5.
  EXPECT_EQ(Real(Call("ds_grid_get_disk_sum", {R(grid), R(2), R(1), R(1.5)})), 5);
  EXPECT_EQ(Real(Call("ds_grid_get_disk_max", {R(grid), R(0), R(3), R(0.5)})), 0);
  // Disks clip at the edges and accept huge or odd radii.
  Call("ds_grid_set_disk", {R(grid), R(0), R(0), R(1e300), R(7)});
  // The huge radius covers all twenty cells.
  EXPECT_EQ(Real(Call("ds_grid_get_min", {R(grid), R(0), R(0), R(4), R(3)})), 7);
  // The NaN and negative radii must raise no error; the check after them shows only that no cell
  // exceeds 7.
  Call("ds_grid_set_disk", {R(grid), R(0), R(0), R(std::nan("")), R(1)});
  Call("ds_grid_set_disk", {R(grid), R(2), R(2), R(-1), R(1)});
  EXPECT_EQ(Real(Call("ds_grid_get_max", {R(grid), R(0), R(0), R(4), R(3)})), 7);
  EXPECT_EQ(LastError(), "");
}

TEST_F(DataStructureFunctions, GridStringCellsAndSearches) {
  double grid = Real(Call("ds_grid_create", {R(3), R(3)}));
  Call("ds_grid_set_region", {R(grid), R(0), R(0), R(2), R(2), S("s")});
  // With only string cells in the region there is no real, and max, min and mean give -100000000,
  // 100000000 and 0.
  EXPECT_EQ(Real(Call("ds_grid_get_max", {R(grid), R(0), R(0), R(2), R(2)})), -100000000);
  EXPECT_EQ(Real(Call("ds_grid_get_min", {R(grid), R(0), R(0), R(2), R(2)})), 100000000);
  EXPECT_EQ(Real(Call("ds_grid_get_mean", {R(grid), R(0), R(0), R(2), R(2)})), 0);
  Call("ds_grid_add", {R(grid), R(1), R(1), S("t")});  // strings append
  Call("ds_grid_add", {R(grid), R(1), R(1), R(5)});    // a real leaves a string cell alone
  // Multiplying leaves a string cell unchanged as well.
  Call("ds_grid_multiply", {R(grid), R(1), R(1), R(5)});
  EXPECT_EQ(Str(Call("ds_grid_get", {R(grid), R(1), R(1)})), "st");
  EXPECT_EQ(Real(Call("ds_grid_value_exists", {R(grid), R(0), R(0), R(2), R(2), S("st")})), 0);

  Call("ds_grid_set", {R(grid), R(2), R(0), R(4)});
  Call("ds_grid_set", {R(grid), R(1), R(2), R(4)});
  Call("ds_grid_add", {R(grid), R(1), R(2), S("x")});  // a string adds 0 to a real cell
  // Columns first: (1, 2) is found before (2, 0).
  EXPECT_EQ(Real(Call("ds_grid_value_x", {R(grid), R(0), R(0), R(2), R(2), R(4 + 1e-9)})), 1);
  // The value 4 + 1e-9 above matched under the precision; this search gives the row of the same
  // first match, (1, 2).
  EXPECT_EQ(Real(Call("ds_grid_value_y", {R(grid), R(0), R(0), R(2), R(2), R(4)})), 2);
  EXPECT_EQ(Real(Call("ds_grid_value_exists", {R(grid), R(0), R(0), R(2), R(2), R(4)})), 1);
  // Starting the region at x = 2 skips column 1, so (2, 0) becomes the first match.
  EXPECT_EQ(Real(Call("ds_grid_value_x", {R(grid), R(2), R(0), R(2), R(2), R(4)})), 2);
  // The disk of radius 0.5 around (2, 0) holds only that cell, which contains 4, so its y is 0 and
  // the value exists.
  EXPECT_EQ(Real(Call("ds_grid_value_disk_y", {R(grid), R(2), R(0), R(0.5), R(4)})), 0);
  EXPECT_EQ(Real(Call("ds_grid_value_disk_exists", {R(grid), R(2), R(0), R(0.5), R(4)})), 1);
  // Around (0, 0) the only cell holds a string, so no match is found and the x result is 0.
  EXPECT_EQ(Real(Call("ds_grid_value_disk_x", {R(grid), R(0), R(0), R(0.5), R(4)})), 0);
  EXPECT_EQ(Real(Call("ds_grid_value_x", {R(grid), R(0), R(0), R(2), R(2), R(9)})), 0);
}

TEST_F(DataStructureFunctions, GridResizeKeepsTheOverlap) {
  double grid = Real(Call("ds_grid_create", {R(2), R(3)}));
  // Each cell holds 10 * x + y.
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 3; ++y) Call("ds_grid_set", {R(grid), R(x), R(y), R(10 * x + y)});
  // Going from 2 by 3 to 3 by 2 keeps the 2 by 2 overlap, adds a column of zeros at x = 2 and
  // drops row y = 2.
  Call("ds_grid_resize", {R(grid), R(3), R(2)});
  const double expected[3][2] = {{0, 1}, {10, 11}, {0, 0}};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(x), R(y)})), expected[x][y]) << x << "," << y;
  // (0, 2) now lies outside, so it reads 0.
  EXPECT_EQ(Real(Call("ds_grid_get", {R(grid), R(0), R(2)})), 0);
  // A negative width gives an empty grid without an error.
  Call("ds_grid_resize", {R(grid), R(-4), R(2)});
  EXPECT_EQ(Real(Call("ds_grid_width", {R(grid)})), 0);
  EXPECT_EQ(LastError(), "");
  // A million by a million is refused with an error, and creating a billion by a billion returns
  // -1 instead of an id.
  Call("ds_grid_resize", {R(grid), R(1e6), R(1e6)});
  EXPECT_TRUE(ErrorEndsWith("Grid is too large."));
  ClearErrors();
  EXPECT_EQ(Real(Call("ds_grid_create", {R(1e9), R(1e9)})), -1);
  EXPECT_TRUE(ErrorEndsWith("Grid is too large."));
}

// Text form ------------------------------------------------------------------

TEST_F(DataStructureFunctions, WriteGivesTheDocumentedTextForms) {
  // Kind code, version 1, count, then per value its kind and data, as
  // little-endian hexadecimal.
  double list = Real(Call("ds_list_create"));
  // An empty list is just the three four-byte header fields.
  EXPECT_EQ(Str(Call("ds_list_write", {R(list)})), "670000000100000000000000");
  Call("ds_list_add", {R(list), R(1)});
  Call("ds_list_add", {R(list), S("ab")});
  // A real is kind 0 followed by eight bytes; a string is kind 1, a four-byte length, then its
  // bytes.
  EXPECT_EQ(Str(Call("ds_list_write", {R(list)})),
            "67000000" "01000000" "02000000"
            "00000000" "000000000000F03F"
            "01000000" "02000000" "6162");
  double map = Real(Call("ds_map_create"));
  Call("ds_map_add", {R(map), S("k"), R(-2)});
  // A map's count is of pairs, with each key written before its value.
  EXPECT_EQ(Str(Call("ds_map_write", {R(map)})),
            "68000000" "01000000" "01000000"
            "01000000" "01000000" "6B"
            "00000000" "00000000000000C0");
  double grid = Real(Call("ds_grid_create", {R(2), R(1)}));
  Call("ds_grid_set", {R(grid), R(1), R(0), S("")});
  // After the header come the width 2 and the height 1, then the two cells; an empty string cell
  // is kind 1 with a zero length and no bytes.
  EXPECT_EQ(Str(Call("ds_grid_write", {R(grid)})),
            "6A000000" "01000000" "02000000" "01000000"
            "00000000" "0000000000000000"
            "01000000" "00000000");
}

TEST_F(DataStructureFunctions, EveryKindReadsBackWhatItWrote) {
  // The explicit length of 7 keeps the embedded NUL; the string also carries CR, LF, a 0xFF byte
  // and a quote.
  const std::string awkward("a\0b\r\n\xFF\"", 7);
  double stack = Real(Call("ds_stack_create"));
  double queue = Real(Call("ds_queue_create"));
  double list = Real(Call("ds_list_create"));
  double map = Real(Call("ds_map_create"));
  double priority = Real(Call("ds_priority_create"));
  double grid = Real(Call("ds_grid_create", {R(3), R(2)}));
  for (int i = 0; i < 20; ++i) {
    // Every third value is the awkward string with its index appended; the rest are reals from -1
    // in steps of 0.1.
    RValue value = i % 3 == 0 ? S(awkward + std::to_string(i)) : R(i * 0.1 - 1);
    Call("ds_stack_push", {R(stack), value});
    Call("ds_queue_enqueue", {R(queue), value});
    Call("ds_list_add", {R(list), value});
    Call("ds_map_add", {R(map), value, R(i)});
    Call("ds_priority_add", {R(priority), value, R(i % 4)});
  }
  // Five dequeues move the queue's head away from its start, and the text form must keep that.
  for (int i = 0; i < 5; ++i) Call("ds_queue_dequeue", {R(queue)});  // a moved head
  Call("ds_grid_set", {R(grid), R(2), R(1), S(awkward)});
  // A negative zero must survive writing and reading, which the exact text comparison below would
  // reveal.
  Call("ds_grid_set", {R(grid), R(0), R(1), R(-0.0)});

  const char* kinds[] = {"stack", "queue", "list", "map", "priority", "grid"};
  const double ids[] = {stack, queue, list, map, priority, grid};
  for (int k = 0; k < 6; ++k) {
    std::string prefix = std::string("ds_") + kinds[k];
    std::string text = Str(Call(prefix + "_write", {R(ids[k])}));
    // The grid copy starts at 1 by 1, and reading must bring it to the original 3 by 2.
    double copy = k == 5 ? Real(Call("ds_grid_create", {R(1), R(1)}))
                         : Real(Call(prefix + "_create"));
    EXPECT_EQ(Real(Call(prefix + "_read", {R(copy), S(text)})), 1) << kinds[k];
    // Writing the copy must reproduce the text exactly, which covers every value, their order and
    // the grid size.
    EXPECT_EQ(Str(Call(prefix + "_write", {R(copy)})), text) << kinds[k];
    // Reading lowercase hexadecimal works as well.
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Real(Call(prefix + "_read", {R(copy), S(lower)})), 1) << kinds[k];
    EXPECT_EQ(Str(Call(prefix + "_write", {R(copy)})), text) << kinds[k];
  }
  // The copies behave like the originals.
  EXPECT_EQ(Real(Call("ds_queue_head", {R(queue + 1)})), Real(Call("ds_queue_head", {R(queue)})));
  EXPECT_EQ(Str(Call("ds_grid_get", {R(grid + 1), R(2), R(1)})), awkward);
  // 0.9 matches the key 19 * 0.1 - 1 under the precision, and that key's value was 19.
  EXPECT_EQ(Real(Call("ds_map_find_value", {R(map + 1), R(0.9)})), 19);
  // Priorities are i % 4, and the first entry with 3 is i = 3, a string value, so the maximum is
  // the awkward string followed by 3.
  EXPECT_EQ(Str(Call("ds_priority_find_max", {R(priority + 1)})), awkward + "3");
  EXPECT_EQ(LastError(), "");
}

TEST_F(DataStructureFunctions, DamagedTextIsReportedAndChangesNothing) {
  // "keep" must survive every failed read below untouched.
  double list = Real(Call("ds_list_create"));
  Call("ds_list_add", {R(list), S("keep")});
  double other = Real(Call("ds_list_create"));
  Call("ds_list_add", {R(other), S("hello")});
  Call("ds_list_add", {R(other), R(2)});
  // good is a valid list text holding "hello" and 2, and each damaged form is derived from it.
  const std::string good = Str(Call("ds_list_write", {R(other)}));
  const std::string damaged[] = {
      "",                                          // nothing
      good.substr(0, good.size() - 1),             // odd length
      good.substr(0, good.size() - 2),             // one byte short
      good + "00",                                 // trailing byte
      "Z" + good.substr(1),                        // not hexadecimal
      "68" + good.substr(2),                       // a map's text
      good.substr(0, 8) + "02000000" + good.substr(16),  // unknown version
      "6700000001000000FFFFFF7F",                  // a count of 2^31 - 1 values
      "67000000010000000100000001000000FFFFFF7F",  // a string longer than the text
      "670000000100000001000000" "05000000",       // unknown value kind
  };
  // Every damaged form must return 0, report the damaged-text error and leave the target list as
  // it was.
  for (const std::string& text : damaged) {
    ClearErrors();
    EXPECT_EQ(Real(Call("ds_list_read", {R(list), S(text)})), 0) << text;
    EXPECT_TRUE(ErrorEndsWith(kDamaged)) << text;
    EXPECT_EQ(Real(Call("ds_list_size", {R(list)})), 1) << text;
    EXPECT_EQ(Str(Call("ds_list_find_value", {R(list), R(0)})), "keep");
  }
  // No prefix and no single-byte change of a valid text may read outside
  // the text (the sanitizer build checks the memory accesses).
  double grid = Real(Call("ds_grid_create", {R(2), R(2)}));
  Call("ds_grid_set", {R(grid), R(0), R(0), S("cell")});
  const std::string grid_text = Str(Call("ds_grid_write", {R(grid)}));
  // Every proper prefix of the grid text, the empty one included, must fail and leave the 1 by 1
  // copy unchanged.
  for (size_t cut = 0; cut < grid_text.size(); ++cut) {
    CDS_Grid copy(1, 1);
    EXPECT_FALSE(copy.Read(grid_text.substr(0, cut)));
    EXPECT_EQ(copy.Width(), 1);
  }
  // Setting one character to 0, 7 or F may still give readable text, which is allowed; only a
  // failed read must leave the copy at width 1.
  for (size_t i = 0; i < grid_text.size(); ++i) {
    for (char digit : {'0', '7', 'F'}) {
      std::string changed = grid_text;
      changed[i] = digit;
      CDS_Grid copy(1, 1);
      if (!copy.Read(changed)) {
        EXPECT_EQ(copy.Width(), 1);
      }
    }
  }
}

}  // namespace
}  // namespace vendrel::library
