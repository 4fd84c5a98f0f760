/*
 * testing::Run compiles source text and runs it, optionally for a given instance, and returns an
 * Outcome telling whether it compiled and ran, its value, its full error text, and the message and
 * column of that error. The tests cover statement results, when loop conditions are tested,
 * run-time errors and their columns, var locals, with, script calls and argument slots, recursion
 * depth, the interrupt hook, and errors raised by builtins. Scripts are added with AddScript and
 * compiled with CompileAll before any Run can call them. Argument slots, the executor hook and
 * variable options live in the Vm returned by TheVm, so what one Run leaves there is seen by the
 * next.
 */
#include <gtest/gtest.h>

#include <string>

#include "interpreter/error_display.h"
#include "interpreter/executor.h"
#include "interpreter/run_code.h"
#include "interpreter/script_compilation.h"
#include "interpreter/vm.h"
#include "tests/code/code_runner.h"

namespace vendrel::interp {
namespace {

// Fixture over CodeTest whose one helper compiles every script added so far and shows the
// compiler's error text if that fails.
class ExecutorTest : public testing::CodeTest {
 protected:

  // Compiles the scripts added so far.
  static void CompileAll() { ASSERT_TRUE(interp::CompileScripts()) << code::Errors().text; }
};

struct ResultCase {
  const char* source;
  double expected;
};

TEST_F(ExecutorTest, StatementsComputeTheirResults) {
  // Conditions count as true only above 0.5. Repeat counts round to the nearest whole number with
  // halves going to the even one (2.5 gives 2, 3.5 gives 4), and negative counts run nothing.
  // Switch falls through without break, never matches the string '1' to 1, and may start at
  // default and fall into a later case. Without return, the result is the last value assigned, as
  // in 2 * 3 = 6, 6 - 1 = 5, 5 / 2 = 2.5. A top-level break ends the code with 0.
  const ResultCase cases[] = {
      {"x = 0; if (0.5) x = 1; return x", 0},
      {"x = 0; if (0.51) x = 1; return x", 1},
      {"x = 0; if 0 x = 1 else x = 2; return x", 2},
      {"n = 0; x = 0.5; while (x) { n += 1; x = 0 } return n", 1},
      {"for (i = 0; i < 3; i += 1) {} return i", 3},
      {"n = 0; repeat (2.5) n += 1; return n", 2},
      {"n = 0; repeat (3.5) n += 1; return n", 4},
      {"n = 0; repeat (-1) n += 1; return n", 0},
      {"n = 0; do n += 1 until n >= 3; return n", 3},
      {"n = 0; do { n += 1; if n < 5 continue; break; } until 0; return n", 5},
      {"n = 0; while 1 { n += 1; if n == 4 break } return n", 4},
      {"s = 0; for (i = 0; i < 10; i += 1) { if i mod 2 continue; s += i } return s", 20},
      {"s = 0; for (i = 0; i < 10; i += 1) { if i == 3 break; s += i } return s", 3},
      {"n = 0; repeat 10 { n += 1; if n == 6 break; } return n", 6},
      {"n = 0; repeat 4 { if n >= 2 { n += 10; continue } n += 1 } return n", 22},
      {"a = 0 b = 0 c = 0 switch (2) { case 1: a = 1 case 2: b = 1 case 3: c = 1 } "
       "return a * 100 + b * 10 + c",
       11},
      {"a = 0 b = 0 c = 0 switch (2) { case 1: a = 1 case 2: b = 1 break case 3: c = 1 } "
       "return a * 100 + b * 10 + c",
       10},
      {"x = 0; switch ('1') { case 1: x = 1 } return x", 0},
      {"x = 0; switch ('a' + 'b') { case 'ab': x = 1 } return x", 1},
      {"x = 0; switch (5) { default: x = 1 case 5: x += 2 } return x", 3},
      {"x = 0; switch (9) { case 5: x = 1 default: x += 2 } return x", 2},
      {"n = 0; for (i = 0; i < 4; i += 1) { switch i { case 1: continue; } n += 1 } return n", 3},
      {"x = 1; exit; x = 2", 1},
      {"x = 5", 5},
      {"x = 5; var y", 5},
      {"x = 2; x *= 3; x -= 1; x /= 2", 2.5},
      {"x = 6; x |= 1; x &= 3; x ^= 1", 2},
      {"break; x = 1", 0},
      {"{ x = 1; continue; x = 2 }", 1},
      {"test_sum(2, 3)", 5},
      {"x = 7; test_nothing()", 0},
  };
  // The first case that fails to run stops the test and prints its source with the error.
  for (const ResultCase& c : cases) {
    testing::Outcome outcome = testing::Run(c.source);
    ASSERT_TRUE(outcome.ran) << c.source << "\n" << outcome.error;
    EXPECT_TRUE(outcome.IsReal(c.expected)) << c.source << " gave " << outcome.value.real;
  }
}

// Loops whose condition is a comparison test it at the bottom after the
// first turn; each turn must still see the condition as it is then.
TEST_F(ExecutorTest, LoopConditionsAreTestedBeforeEveryTurn) {
  // For 10, 7, 4 and 1 the first loop runs 4 turns and leaves i at -2, giving 398. Setting i to 7
  // and continuing still runs the step, so i ends at 8 after one counted turn, giving 108. The
  // string loop sees 'a', 'aa' and 'aaa'.
  const ResultCase cases[] = {
      {"n = 0; for (i = 10; i > 0; i -= 3) n += 1; return n * 100 + i", 398},
      {"n = 0; for (i = 0; i >= 1; i += 1) n += 1; return n * 100 + i", 0},
      {"n = 0; for (i = 0; i <= 4; i += 1) for (j = 0; j < i; j += 1) n += 1; return n", 10},
      {"n = 0; i = 0; while (i != 3) { i += 1; n += i } return n", 6},
      {"n = 0; m = 5; while (n < m) { n += 1; if n == 2 m = 3 } return n", 3},
      {"n = 0; for (i = 0; i < 5; i += 1) { if i == 1 { i = 7; continue } n += 1 } "
       "return n * 100 + i",
       108},
      {"n = 0; for (s = 'a'; s != 'aaaa'; s += 'a') n += 1; return n", 3},
  };
  for (const ResultCase& c : cases) {
    testing::Outcome outcome = testing::Run(c.source);
    ASSERT_TRUE(outcome.ran) << c.source << "\n" << outcome.error;
    EXPECT_TRUE(outcome.IsReal(c.expected)) << c.source << " gave " << outcome.value.real;
  }
  // A condition that goes wrong on a later turn reports the error the
  // first test would have.
  const testing::Outcome first = testing::Run("i = 0; x = 'a'; while (x < 3) { i += 1; x = 'a' }");
  const testing::Outcome later = testing::Run("i = 0; x = 0.0; while (x < 3) { i += 1; x = 'a' }");
  EXPECT_EQ(first.Message(), "Cannot compare arguments.");
  EXPECT_FALSE(later.ran);
  EXPECT_EQ(later.Message(), first.Message());
  EXPECT_EQ(later.Column(), first.Column());
}

// Each case compiles but stops at run time. The column is the 1-based position of the failing
// node: in "var s; s = 'a'; if s x = 1" the condition s is character 20.
TEST_F(ExecutorTest, RunTimeErrorsStopTheCodeAtTheirNode) {
  struct Case {
    const char* source;
    const char* message;
    int column;
  } cases[] = {
      {"var s; s = 'a'; if s x = 1", "Expression expected", 20},
      {"var s; s = 'a'; while s x = 1", "Boolean expression expected", 23},
      {"var s; s = 'a'; do x = 1 until s", "Boolean expression expected", 32},
      {"var s; s = 'a'; for (i = 0; s; i += 1) {}", "Expression expected", 29},
      {"var s; s = 'a'; repeat s x = 1", "Repeat count must be a number", 24},
      {"var s; s = 'a'; with s x = 1", "Object id expected", 22},
      {"with local x = 1", "Cannot use local in with statement.", 6},
      {"with (global) x = 1", "Cannot use global in with statement.", 6},
      {"case 1: x = 1", "Case statement only allowed inside switch statement.", 6},
      {"default: x = 1", "Default statement only allowed inside switch statement.", 8},
      {"if x ; else y = 1", "Unknown variable x", 4},
      {"x = 1; if x ; else y = 1", "Statement expected.", 13},
      {"x = y + 1", "Unknown variable y", 5},
      {"x = 1; x += 'a'", "Wrong type of arguments to +.", 8},
      {"z += 1", "Unknown variable z", 1},
      {"a[3] += 1", "Unknown variable a or array index out of bounds", 1},
      {"noone.x = 1", "Cannot assign to the variable", 1},
      {"(-9).x = 1", "Cannot assign to the variable", 1},
      {"id = 1", "Cannot assign to the variable", 1},
      {"x = test_sum(1, y)", "Unknown variable y", 17},
  };
  for (const Case& c : cases) {
    testing::Outcome outcome = testing::Run(c.source);
    // Compiling is asserted so each message is known to come from running, not from the compiler.
    ASSERT_TRUE(outcome.compiled) << c.source << "\n" << outcome.error;
    EXPECT_FALSE(outcome.ran) << c.source;
    EXPECT_EQ(outcome.Message(), c.message) << c.source;
    EXPECT_EQ(outcome.Column(), c.column) << c.source;
  }
}

// After x = 1, the failed x += 'a' must leave x at 1.
TEST_F(ExecutorTest, FailedCompoundAssignmentLeavesTheVariable) {
  runtime::CInstance* self = testing::TestWorld::Get().Add(0);
  ASSERT_TRUE(testing::Run("x = 1", self).ran);
  EXPECT_FALSE(testing::Run("x += 'a'", self).ran);
  EXPECT_TRUE(testing::Run("return x", self).IsReal(1));
}

// With this option, unknown variables, array cells, global and other fields all read 0, and +=
// starts from 0.
TEST_F(ExecutorTest, UninitializedIsZeroSetting) {
  TheVm().variable_options.uninitialized_is_zero = true;
  EXPECT_TRUE(testing::Run("x += 5; return x").IsReal(5));
  EXPECT_TRUE(testing::Run("return y + a[3, 4] + global.q + other.w").IsReal(0));
  EXPECT_TRUE(testing::Run("var v; return v").IsReal(0));
}

// var x makes a local that hides the instance x, so self.x is still 1 and the result is 1 * 10 + 2
// = 12.
TEST_F(ExecutorTest, VarLocalsBelongToOneRunOfTheCode) {
  runtime::CInstance* self = testing::TestWorld::Get().Add(0);
  EXPECT_TRUE(testing::Run("x = 1; var x; x = 2; return self.x * 10 + x", self).IsReal(12));
  EXPECT_TRUE(testing::Run("return x", self).IsReal(1));
  // Locals do not survive the run.
  ASSERT_TRUE(testing::Run("t_set = 0", self).ran);
  // The first run assigns t and returns 5. The second run has t_set at 1 and reads t, which is a
  // new, unset local, so it fails with Unknown variable t.
  code::CCode code("var t; if t_set == 1 return t; t = 5; t_set = 1; return t");
  ASSERT_TRUE(code.Compile());
  RValue result;
  ASSERT_TRUE(interp::ExecuteCode(self, self, code, result));
  EXPECT_FALSE(interp::ExecuteCode(self, self, code, result));
  EXPECT_NE(code::Errors().text.find("Unknown variable t"), std::string::npos);
  // local is the locals list, usable without var.
  EXPECT_TRUE(testing::Run("local.q = 3; return local.q + 1").IsReal(4));
}

// Objects 1 have instances a, c and gone. gone is marked destroyed, so with (1) visits only a and
// c, and a's n counts 2.
TEST_F(ExecutorTest, WithChoosesInstancesAndSwapsSelfAndOther) {
  testing::TestWorld& world = testing::TestWorld::Get();
  runtime::CInstance* a = world.Add(1);
  runtime::CInstance* b = world.Add(2);
  runtime::CInstance* c = world.Add(1);
  runtime::CInstance* gone = world.Add(1);
  gone->destroyed = true;
  EXPECT_TRUE(testing::Run("n = 0; with (1) { n_seen = 1; other.n += 1 } return n", a).IsReal(2));
  EXPECT_TRUE(testing::Run("return c.n_seen", b).compiled);  // c is a variable here
  EXPECT_FALSE(testing::Run("return n_seen", b).ran);
  EXPECT_TRUE(testing::Run("return n_seen", c).IsReal(1));
  EXPECT_FALSE(testing::Run("return n_seen", gone).ran);

  // with (all) counts the instances at its start.
  EXPECT_TRUE(testing::Run("k = 0; with (all) { other.k += 1; test_spawn = 1 } return k", a)
                  .IsReal(3));
  // Instance ids, noone and missing ids.
  std::string by_id = "with (" + std::to_string(b->id) + ") v = 7";
  ASSERT_TRUE(testing::Run(by_id, a).ran);
  EXPECT_TRUE(testing::Run("return v", b).IsReal(7));
  // noone, an unknown id and a bare number with no instance run no body and raise no error, so b's
  // v stays 7.
  EXPECT_TRUE(testing::Run("with (noone) v = 1; with (999999) v = 1; with (55) v = 1", a).ran);
  EXPECT_TRUE(testing::Run("return v", b).IsReal(7));
  // with (other) { with (other) x = 1 } sets x of the outer self.
  EXPECT_TRUE(testing::Run("mark = 0; with (other) { with (other) mark = 1 } return mark", a)
                  .IsReal(1));
  // break leaves the with, continue goes on, exit leaves the code.
  EXPECT_TRUE(
      testing::Run("n = 0; with (1) { other.n += 1; break } return n", a).IsReal(1));
  EXPECT_TRUE(
      testing::Run("n = 0; with (1) { other.n += 1; continue } return n", a).IsReal(2));
  EXPECT_TRUE(
      testing::Run("n = 0; with (1) { other.n += 1; exit } n = 10", a).IsReal(1));
  // self is restored after the body.
  EXPECT_TRUE(testing::Run("with (2) {} return id", a).IsReal(a->id));
}

TEST_F(ExecutorTest, InstancesCreatedDuringWithAllAreNotVisited) {
  // A captureless lambda is needed to fit the function-pointer field of FunctionTableRow, so the
  // world is reached through a static.
  static testing::TestWorld* world = &testing::TestWorld::Get();
  static const code::FunctionTableRow kSpawn[] = {
      {"test_spawn_instance", 0,
       [](Vm&, runtime::CInstance*, runtime::CInstance*, int, RValue& result, RValue*) {
         result.SetReal(world->Add(3)->id);
       }},
  };
  code::RegisterFamily(kSpawn);
  runtime::CInstance* a = world->Add(1);
  world->Add(1);
  // Two instances exist when with (all) starts, so n is 2 even though each turn adds an instance,
  // and the world ends with 4.
  EXPECT_TRUE(
      testing::Run("n = 0; with (all) { test_spawn_instance(); other.n += 1 } return n", a)
          .IsReal(2));
  EXPECT_EQ(world->Count(), 4);
}

TEST_F(ExecutorTest, ScriptsGetArgumentsAndGiveResults) {
  testing::AddScript("add", "return argument0 + argument1");
  testing::AddScript("count_args", "return argument[2] + argument15");
  testing::AddScript("assigns", "a = 5");
  testing::AddScript("empty", "");
  testing::AddScript("exits", "x = 3; exit; x = 4");
  testing::AddScript("nested", "return add(argument0, 1) * 10 + argument0");
  testing::AddScript("set_arg", "argument3 = 9; return argument3");
  // Slots not passed read as 0 whatever the registers behind them held,
  // also those skipped over by a write further up.
  testing::AddScript("skip", "argument6 = 6; return argument6 * 10 + argument0 + argument4 + argument[5]");
  CompileAll();
  // count_args(1, 2, 3) gives argument[2] = 3 plus an unpassed argument15 of 0. exits() yields the
  // 3 it assigned before exit, plus x = 3, giving 6. nested(4) is (4 + 1) * 10 + 4 = 54.
  // test_count fills slots beyond those skip gets, yet skip(1) gives 60 + 1 + 0 + 0 = 61, and
  // skip(1) + skip(2) gives 61 + 62 = 123 because the caller's argument6 stays 0.
  const ResultCase cases[] = {
      {"return add(2, 3)", 5},
      {"return count_args(1, 2, 3)", 3},
      {"x = assigns()", 5},
      {"x = 4; x = empty(); return x", 0},
      {"return exits() + x", 6},
      {"return nested(4)", 54},
      {"return set_arg() + argument3", 9},
      {"argument1 = 8; add(1, 1); return argument1", 8},
      {"test_count(1, 2, 3, 4, 5, 6, 7, 8); return skip(1)", 61},
      {"test_count(1, 2, 3, 4, 5, 6, 7, 8); return skip(1) + skip(2) + argument6", 123},
  };
  for (const ResultCase& c : cases) {
    testing::Outcome outcome = testing::Run(c.source);
    ASSERT_TRUE(outcome.ran) << c.source << "\n" << outcome.error;
    EXPECT_TRUE(outcome.IsReal(c.expected)) << c.source << " gave " << outcome.value.real;
  }
  // Argument slots are restored around every call and cleared beyond the
  // arguments passed.
  EXPECT_TRUE(testing::Run("argument0 = 'x'; argument5 = 5; y = add(1, 2); "
                           "return string_of(argument0, argument5)")
                  .compiled == false);
  // Around add(1, 2) the caller's argument0 'k' and argument5 5 come back, and y is 3, giving 'k'
  // + '53'.
  EXPECT_TRUE(testing::Run("argument0 = 'k'; argument5 = 5; y = add(1, 2); "
                           "return argument0 + test_concat(argument5, y)")
                  .IsString("k53"));
  testing::AddScript("peek5", "return argument5");
  CompileAll();
  // peek5 sees argument5 as 0 because slots beyond the one argument passed are cleared for the
  // call.
  EXPECT_TRUE(testing::Run("argument5 = 5; return peek5(1)").IsReal(0));
}

TEST_F(ExecutorTest, ArgumentSlotsCanBeSetForAWhileAndRestored) {
  Vm& vm = TheVm();
  // SaveArguments records the slots as they are now. The later writes to slots 1 and 6 give 2 + 6
  // = 8, and RestoreArguments brings back 'kept' and a 0 in slot 6.
  vm.SetArgumentSlot(1, RValue(std::string("kept")));
  SavedArguments saved;
  vm.SaveArguments(saved);
  vm.SetArgumentSlot(1, RValue(2.0));
  vm.SetArgumentSlot(6, RValue(6.0));
  EXPECT_TRUE(testing::Run("return argument1 + argument[6]").IsReal(8));
  vm.RestoreArguments(saved);
  EXPECT_TRUE(testing::Run("return argument1").IsString("kept"));
  EXPECT_TRUE(testing::Run("return argument6").IsReal(0));
  // argument[i] outside 0..15 means argument0.
  vm.SetArgumentSlot(0, RValue(4.0));
  // Both indexes fall outside 0 to 15 and read argument0, giving 4 + 4 = 8.
  EXPECT_TRUE(testing::Run("return argument[16] + argument[20]").IsReal(8));
}

TEST_F(ExecutorTest, ScriptsThatReturnNothingGiveZeroInExpressions) {
  testing::AddScript("nothing", "");
  testing::AddScript("once", "if global.done == 0 { global.done = 1; return 1 }");
  CompileAll();
  const ResultCase cases[] = {
      // Argument arrays and condition temporaries are fresh each time.
      {"test_sum(7, 1); return test_sum(nothing(), 1)", 1},
      {"global.done = 0; n = 0; while (once() && n < 5) n += 1; return n", 1},
      {"global.done = 0; n = 0; while (once()) { n += 1; if n > 5 break } return n", 1},
      {"x = 4; x = nothing(); return x", 0},
      {"x = 4; return 1 + nothing()", 1},
      // return evaluates straight into the result slot.
      {"x = 5; return nothing()", 5},
      // A call statement leaves the slot as the script left it.
      {"x = 6; nothing()", 6},
  };
  for (const ResultCase& c : cases) {
    testing::Outcome outcome = testing::Run(c.source);
    ASSERT_TRUE(outcome.ran) << c.source << "\n" << outcome.error;
    EXPECT_TRUE(outcome.IsReal(c.expected)) << c.source << " gave " << outcome.value.real;
  }
}

TEST_F(ExecutorTest, ScriptErrorsNameEveryScriptLevel) {
  testing::AddScript("inner", "x = 1\ry = missing");
  testing::AddScript("outer", "return inner()");
  CompileAll();
  testing::Outcome outcome = testing::Run("z = outer()");
  EXPECT_FALSE(outcome.ran);
  EXPECT_EQ(outcome.error,
            "In script outer:\rIn script inner:\rError in code at line 2:\r   y = missing\r\r"
            "at position 5: Unknown variable missing");
}

TEST_F(ExecutorTest, DeepRecursionEndsWithARunTimeError) {
  testing::AddScript("forever", "return forever(argument0 + 1)");
  testing::AddScript("depth", "if argument0 <= 0 return 0; return depth(argument0 - 1) + 1");
  CompileAll();
  testing::Outcome outcome = testing::Run("x = forever(0)");
  EXPECT_FALSE(outcome.ran);
  EXPECT_EQ(outcome.Message(), "Stack overflow: too many nested script calls.");
  // The error text starts with the script that made the call that overflowed.
  EXPECT_EQ(outcome.error.rfind("In script forever:\r", 0), 0u);
  // The error text names a bounded number of script levels.
  EXPECT_LT(outcome.error.size(), 4000u);
  // Reasonable recursion still works afterwards.
  EXPECT_TRUE(testing::Run("return depth(500)").IsReal(500));
}

// Says yes on its third question, as a window closed while the loop runs.
int g_interrupt_questions = 0;
// Each call counts one question. The answer is yes from the third call on.
bool InterruptOnThirdQuestion() { return ++g_interrupt_questions >= 3; }

TEST_F(ExecutorTest, LoopsThatNeverEndStopWhenTheInterruptHookSaysSo) {
  struct Loop {
    const char* source;
    // Where the interruption is reported: the loop's own position (after
    // its keyword), whichever test or jump closes the loop.
    int column;
  };
  // Each column is the position just after the loop keyword and its space: for "while (1) {}" that
  // is the "(" at 7.
  const Loop loops[] = {
      {"while (1) {}", 7},
      {"for (i = 0; 1; i += 1) {}", 5},
      {"do { x = 1 } until (0)", 4},
      {"repeat (1000000000) {}", 8},
      {"n = 0; while (n >= 0) { n += 1; if (n mod 2) continue; }", 14},
      {"n = 0; for (i = 0; i >= 0; i += 1) {}", 12},
  };
  Vm::ExecutorState& state = TheVm().executor;
  for (const Loop& loop : loops) {
    SCOPED_TRACE(loop.source);
    // The counter is reset and the hook set just for this run, then cleared so later runs,
    // including the final unhooked loop, are not interrupted. The count of exactly 3 shows the
    // code stops on the first yes.
    g_interrupt_questions = 0;
    state.interrupt_requested = &InterruptOnThirdQuestion;
    testing::Outcome outcome = testing::Run(loop.source);
    state.interrupt_requested = nullptr;
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(outcome.Message(), "Code interrupted.");
    EXPECT_EQ(outcome.Column(), loop.column);
    EXPECT_EQ(g_interrupt_questions, 3);
  }
  // Without a hook a long loop runs to its end.
  EXPECT_TRUE(testing::Run("n = 0; repeat (100000) n += 1; return n").IsReal(100000));
}

TEST_F(ExecutorTest, BuiltinFunctionsReportTheirOwnErrorsAndTheCodeGoesOn) {
  // With every error option off, a builtin's complaint is recorded in last_error and
  // error_occurred, and the code goes on to x = 2.
  interp::ErrorSettings() = interp::ErrorOptions{false, false, false};
  testing::Outcome outcome = testing::Run("x = 1; test_complain(); x = 2");
  EXPECT_TRUE(outcome.ran);
  EXPECT_TRUE(outcome.IsReal(2));
  EXPECT_NE(code::Errors().last_error.find("Trying to do the impossible."), std::string::npos);
  EXPECT_TRUE(code::Errors().error_occurred);
  EXPECT_TRUE(testing::Run("return error_occurred").IsReal(1));
  // Assigning 0.4 to error_occurred reads back as 0.
  EXPECT_TRUE(testing::Run("error_occurred = 0.4; return error_occurred").IsReal(0));
}

TEST_F(ExecutorTest, AResultSlotKeepsStringsAndCalls) {
  // The code's result keeps strings as well as numbers: += joins 'ab' and 'cd', and 3 * 'x' gives
  // 'xxx'.
  EXPECT_TRUE(testing::Run("s = 'ab'; s += 'cd'").IsString("abcd"));
  EXPECT_TRUE(testing::Run("test_concat('a', 'b')").IsString("ab"));
  EXPECT_TRUE(testing::Run("s = 'x'; s = 3 * s; return s + '!'").IsString("xxx!"));
}

}  // namespace
}  // namespace vendrel::interp
