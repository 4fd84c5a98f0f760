// External functions: shared libraries built with the tests
// (tests/external_libraries) defined and called through external_define
// and external_call as game code calls them: reals, strings and many
// arguments crossing the boundary, the library found under its Windows
// name, the definition errors, calls that do nothing, freeing, and secure
// mode.
#include <span>
#include <string>
#include <vector>

#include "interpreter/external_functions.h"
#include "runtime/game_state.h"
#include "tests/interpreter/functions_test_support.h"

namespace vendrel::interp::testing {
namespace {

const std::string kLibraryFolder = VENDREL_BINARY_DIR "/tests/external_libraries";

class ExternalFunctionsTest : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    static const bool registered = [] {
      RegisterExternalFunctions();
      return true;
    }();
    (void)registered;
    runtime::Game().secure_mode = false;
    Table().FreeAll();
    Table().SetGameFolder(kLibraryFolder);
    Table().SetSecureModeSource([] { return runtime::Game().secure_mode; });
  }

  void TearDown() override {
    runtime::Game().secure_mode = false;
    Table().FreeAll();
    Table().SetGameFolder("");
    FunctionTest::TearDown();
  }

  static ExternalFunctions& Table() { return TheExternalFunctions(); }

  // external_define with the C convention and a real result unless given.
  static double DefineReals(const std::string& library, const std::string& name, int count) {
    std::vector<RValue> arguments{Str(library), Str(name), Real(0), Real(0), Real(count)};
    for (int i = 0; i < count; ++i) arguments.push_back(Real(0));
    return CallReal("external_define", arguments);
  }
};

TEST_F(ExternalFunctionsTest, RealsCrossTheBoundary) {
  const double add = DefineReals("extnumbers.dll", "ext_add", 2);
  EXPECT_EQ(ReportedError(), "");
  EXPECT_EQ(CallReal("external_call", {Real(add), Real(2.5), Real(4)}), 6.5);
  EXPECT_EQ(CallReal("external_call2", {Real(add), Real(-1), Real(0.25)}), -0.75);

  const double constant =
      CallReal("external_define0", {Str("extnumbers.dll"), Str("ext_three_and_a_quarter"),
                                    Real(kExternalReal)});
  EXPECT_EQ(CallReal("external_call0", {Real(constant)}), 3.25);

  // Eleven arguments, as many as a call of external_define can declare, in
  // order: the sum of i * i for i = 1 .. 11.
  const double eleven = DefineReals("extnumbers.dll", "ext_weighted11", 11);
  std::vector<RValue> arguments{Real(eleven)};
  for (int i = 1; i <= 11; ++i) arguments.push_back(Real(i));
  EXPECT_EQ(CallReal("external_call", arguments), 506.0);
  // Twelve, the most a definition may have, through the table.
  const int twelve =
      Table().Define("extnumbers.dll", "ext_weighted12", 0, std::vector<int>(12, 0), 0);
  arguments.push_back(Real(12));
  RValue result;
  Table().Call(twelve, std::span<const RValue>(arguments).subspan(1), result);
  EXPECT_EQ(result.real, 650.0);

  const double eight = CallReal(
      "external_define8", {Str("extnumbers.dll"), Str("ext_weighted8"), Real(kExternalReal)});
  std::vector<RValue> call8{Real(eight)};
  for (int i = 1; i <= 8; ++i) call8.push_back(Real(1));
  EXPECT_EQ(CallReal("external_call8", call8), 36.0);
  // A string where a real is declared is read as 0.
  call8[1] = Str("7");
  EXPECT_EQ(CallReal("external_call8", call8), 35.0);
}

TEST_F(ExternalFunctionsTest, StringsGoOutAsCopiesAndComeBackCopied) {
  const RValue kString = Real(kExternalString);
  const double join = CallReal(
      "external_define2", {Str("extstrings.dll"), Str("ext_join"), kString, kString, kString});
  const std::string first = CallString("external_call", {Real(join), Str("a"), Str("b")});
  const std::string second = CallString("external_call", {Real(join), Str("c"), Str("d")});
  // The library reuses its buffer; the first result was copied away.
  EXPECT_EQ(first, "a+b");
  EXPECT_EQ(second, "c+d");

  const double scribble = CallReal(
      "external_define1", {Str("extstrings.dll"), Str("ext_scribble"), kString, Real(0)});
  std::vector<RValue> arguments{Real(scribble), Str("keep me")};
  EXPECT_EQ(Call("external_call", arguments).real, 1.0);
  EXPECT_EQ(arguments[1].str, "keep me");

  const double length = CallReal(
      "external_define1", {Str("extstrings.dll"), Str("ext_length"), kString, Real(0)});
  EXPECT_EQ(CallReal("external_call1", {Real(length), Str("four")}), 4.0);
  // A real where a string is declared is read as the empty string.
  EXPECT_EQ(CallReal("external_call1", {Real(length), Real(12345)}), 0.0);

  const double nothing =
      CallReal("external_define0", {Str("extstrings.dll"), Str("ext_nothing"), kString});
  EXPECT_EQ(CallString("external_call0", {Real(nothing)}), "");

  const double describe =
      CallReal("external_define4", {Str("extstrings.dll"), Str("ext_describe"), Real(0), kString,
                                    Real(0), kString, kString});
  EXPECT_EQ(CallString("external_call4",
                       {Real(describe), Real(1.5), Str("x"), Real(-2), Str("y z")}),
            "1.5 x -2 y z");
  EXPECT_EQ(ReportedError(), "");
}

TEST_F(ExternalFunctionsTest, LibrariesAreFoundByTheirWindowsNames) {
  struct Case {
    std::string library;
    std::string game_folder;
    bool found;
  };
  const Case cases[] = {
      {"extnumbers.dll", kLibraryFolder, true},  // libextnumbers.so
      {"ExtNumbers.DLL", kLibraryFolder, true},  // without case in the folder
      {"extnumbers", kLibraryFolder, true},
      {"libextnumbers.so", kLibraryFolder, true},  // as given
      {kLibraryFolder + "/extnumbers.dll", "", true},
      {"extnumbers.dll", "", false},  // not in the system's paths
      {"nosuchlibrary.dll", kLibraryFolder, false},
      {"libm.so.6", "", true},  // the system's paths
  };
  for (const Case& c : cases) {
    Table().SetGameFolder(c.game_folder);
    const std::string function = c.library == "libm.so.6" ? "cos" : "ext_add";
    const double id =
        CallReal("external_define", {Str(c.library), Str(function), Real(0), Real(0), Real(1),
                                     Real(0)});
    EXPECT_EQ(id >= 0, c.found) << c.library;
    EXPECT_EQ(TakeError("Error defining an external function."), !c.found) << c.library;
    Table().FreeAll();
  }
}

TEST_F(ExternalFunctionsTest, DefinitionErrorsAreReported) {
  struct Case {
    std::vector<RValue> arguments;
    const char* message;
    double result;
  };
  const Case cases[] = {
      {{Str("extnumbers.dll"), Str("ext_add"), Real(0), Real(0), Real(13)},
       "DLL functions can have at most 12 arguments", 0},
      {{Str("extnumbers.dll"), Str("ext_add"), Real(0), Real(0), Real(-1)},
       "DLL functions can have at most 12 arguments", 0},
      {{Str("extnumbers.dll"), Str("ext_add"), Real(0), Real(0), Real(2), Real(0)},
       "Wrong number of arguments to external_define()", 0},
      {{Str("extnumbers.dll"), Str("ext_add"), Real(0), Real(0)},
       "Wrong number of arguments to external_define()", 0},
      {{Str("extnumbers.dll"), Str("ext_weighted12"), Real(0), Real(0), Real(5), Real(0),
        Real(0), Real(1), Real(0), Real(0)},
       "DLL functions with more than 4 arguments cannot have string arguments", 0},
      {{Str("nosuchlibrary.dll"), Str("ext_add"), Real(0), Real(0), Real(0)},
       "Error defining an external function.", -1},
      {{Str("extnumbers.dll"), Str("no_such_function"), Real(0), Real(0), Real(0)},
       "Error defining an external function.", -1},
  };
  for (const Case& c : cases) {
    const size_t count = Table().Count();
    EXPECT_EQ(CallReal("external_define", c.arguments), c.result) << c.message;
    EXPECT_TRUE(TakeError(c.message)) << c.message;
    EXPECT_EQ(Table().Count(), count) << "nothing defined: " << c.message;
  }
  // A failed definition leaves its position to the next one.
  const double id = double(Table().Count());
  EXPECT_EQ(DefineReals("extnumbers.dll", "ext_add", 2), id);
}

TEST_F(ExternalFunctionsTest, CallsThatCannotBeMadeDoNothing) {
  const double total = DefineReals("extnumbers.dll", "ext_accumulate", 1);
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5)}), 5.0);
  // Too many or too few arguments, or an id that names nothing: 0, and the
  // function is not called (its total stays).
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5), Real(1)}), 0.0);
  EXPECT_EQ(CallReal("external_call", {Real(total)}), 0.0);
  EXPECT_EQ(CallReal("external_call", {Real(total + 100), Real(5)}), 0.0);
  EXPECT_EQ(CallReal("external_call", {Real(-1), Real(5)}), 0.0);
  EXPECT_EQ(CallReal("external_call", {}), 0.0);
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(1)}), 6.0);
  EXPECT_EQ(ReportedError(), "");
}

TEST_F(ExternalFunctionsTest, FreeingUnloadsTheLibraryForEveryDefinition) {
  const double total = DefineReals("extnumbers.dll", "ext_accumulate", 1);
  const double add = DefineReals("EXTNUMBERS.dll", "ext_add", 2);  // the same library
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5)}), 5.0);
  CallReal("external_free", {Str("ExtNumbers.dll")});
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5)}), 0.0);
  EXPECT_EQ(CallReal("external_call", {Real(add), Real(1), Real(2)}), 0.0);
  // Defined again, the library is loaded afresh: its total starts over.
  const double again = DefineReals("extnumbers.dll", "ext_accumulate", 1);
  EXPECT_EQ(CallReal("external_call", {Real(again), Real(2)}), 2.0);
  EXPECT_EQ(ReportedError(), "");
}

TEST_F(ExternalFunctionsTest, SecureModeRefusesEveryFunction) {
  const double total = DefineReals("extnumbers.dll", "ext_accumulate", 1);
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5)}), 5.0);
  runtime::Game().secure_mode = true;
  const char* const kRefusal = "In secure mode you cannot use DLLs";
  const size_t count = Table().Count();
  EXPECT_EQ(DefineReals("extnumbers.dll", "ext_add", 2), 0.0);
  EXPECT_TRUE(TakeError(kRefusal));
  EXPECT_EQ(CallReal("external_define0", {Str("extnumbers.dll"), Str("ext_add"), Real(0)}), 0.0);
  EXPECT_TRUE(TakeError(kRefusal));
  EXPECT_EQ(Table().Count(), count);
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(5)}), 0.0);
  EXPECT_TRUE(TakeError(kRefusal));
  CallReal("external_free", {Str("extnumbers.dll")});
  EXPECT_TRUE(TakeError(kRefusal));
  runtime::Game().secure_mode = false;
  // Neither called nor freed meanwhile.
  EXPECT_EQ(CallReal("external_call", {Real(total), Real(1)}), 6.0);
}

}  // namespace
}  // namespace vendrel::interp::testing
