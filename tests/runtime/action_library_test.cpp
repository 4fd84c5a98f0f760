// The action functions' own rules: the direction pad, alarms, alignment,
// comparisons, the health bar colours, the text of drawn values and the
// particle slot tables. The built-ins of other subsystems that the actions
// call are replaced here by recorders that write each call as a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interpreter/actions.h"
#include "interpreter/function_families.h"
#include "runtime/function_families.h"
#include "runtime/instance.h"
#include "tests/builtin_call.h"
#include "tests/runtime/game_fixture.h"

namespace vendrel::testing {
namespace {

using interp::RValue;

// Shared log of recorded built-in calls. It is a function-local static so that every recorder and
// test reaches the same vector, and SetUp clears it.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Recorded built-ins, in the order of kRecordedNames. The create functions
// answer with new ids: systems from 10, types from 20, emitters from 30.
constexpr const char* kRecordedNames[] = {
    "part_system_create", "part_type_create", "part_emitter_create", "part_system_clear",
    "part_system_depth", "part_system_destroy", "part_particles_clear", "part_type_shape",
    "part_type_size", "part_type_color2", "part_type_sprite", "part_type_color_mix",
    "part_type_alpha2", "part_type_life", "part_type_speed", "part_type_direction",
    "part_type_gravity", "part_type_step", "part_type_death", "part_emitter_region",
    "part_emitter_destroy", "part_emitter_burst", "part_emitter_stream", "draw_healthbar",
    "draw_text"};
// Next id for each create function, indexed like the first three kRecordedNames. SetUp resets
// them, so every test sees 10, 20 and 30 first.
int g_next_id[3] = {10, 20, 30};

template <size_t N>
VENDREL_BUILTIN(Record) {
  // Builds the line from the function's name and its arguments. Strings are written as they are
  // and reals through FormatReal, so 0.5 is written 0.50 and 3 is written 3.
  std::string line = kRecordedNames[N];
  for (int i = 0; i < argc; ++i)
    line += ' ' + (args[i].IsString() ? args[i].str : interp::FormatReal(args[i].real));
  Calls().push_back(line);
  // Only the first three names, the create functions, set a result, taking the next id for their
  // kind.
  if constexpr (N < 3) result.SetReal(g_next_id[N]++);
}

// merge_color as the drawing side has it: each channel mixed by amount.
VENDREL_BUILTIN(MergeColor) {
  // Mixes each of the three low bytes linearly and rounds half up. For example, a = 255, b = 65280
  // and amount 0.5 give 127.5 in each of the two low channels, which rounds to 128, so the result
  // is 128 + 128 * 256 = 32896.
  const int a = int(interp::ArgInt(args[0])), b = int(interp::ArgInt(args[1]));
  const double amount = interp::ArgReal(args[2]);
  int merged = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double channel = ((a >> shift) & 255) * (1 - amount) + ((b >> shift) & 255) * amount;
    merged |= int(channel + 0.5) << shift;
  }
  result.SetReal(merged);
}

template <size_t... N>
void RegisterRecorders(std::index_sequence<N...>) {
  // The pack expansion gives one row per recorded name, with any argument count, each bound to
  // Record of its own index, and then merge_color with three arguments.
  static const code::FunctionTableRow kRows[] = {
      {kRecordedNames[N], code::kAnyArgCount, Record<N>}..., {"merge_color", 3, MergeColor}};
  code::RegisterFamily(kRows);
}

class ActionLibraryTest : public GameTest {
 protected:
  void SetUp() override {
    // Registration happens once per process, before the first fixture setup, with the recorders
    // registered ahead of the action functions.
    static bool registered = false;
    if (!registered) {
      registered = true;
      RegisterRecorders(std::make_index_sequence<std::size(kRecordedNames)>());
      runtime::RegisterActionFunctions();
    }
    GameTest::SetUp();
    interp::SetActionRelative(false);
    Calls().clear();
    // Resets the ids so that the ids each test expects do not depend on test order.
    g_next_id[0] = 10, g_next_id[1] = 20, g_next_id[2] = 30;
  }
  void TearDown() override {
    interp::SetActionRelative(false);
    GameTest::TearDown();
  }

  // Calls action [name]; its answer as 1 or 0, or the result's real.
  double Act(const std::string& name, std::vector<RValue> arguments, bool relative = false) {
    // The relative flag is set only for this call and cleared straight after, so it never carries
    // over to the next action.
    interp::SetActionRelative(relative);
    const RValue result = CallBuiltin(name, std::move(arguments), &self_);
    interp::SetActionRelative(false);
    return result.real;
  }

  // The message of the last error reported since the previous call, or "".
  std::string TakeError() {
    std::string& text = code::Errors().last_error;
    // The error text may carry a header before a blank line. The message is whatever follows the
    // last \r\n\r\n, or the whole text if there is none. Clearing the text makes the next call see
    // only new errors.
    const size_t start = text.rfind("\r\n\r\n");
    std::string message = start == std::string::npos ? text : text.substr(start + 4);
    text.clear();
    return message;
  }

  runtime::CInstance self_{100001, -1};
};

RValue Real(double value) { return RValue(value); }
RValue Text(const char* text) { return RValue(std::string(text)); }

TEST_F(ActionLibraryTest, EachPadCharacterMovesInItsDirection) {
  const struct {
    const char* pad;
    double direction, speed;
  } kCases[] = {
      {"100000000", 225, 3}, {"010000000", 270, 3}, {"001000000", 315, 3},
      {"000100000", 180, 3}, {"000010000", 0, 0},   {"000001000", 0, 3},
      {"000000100", 135, 3}, {"000000010", 90, 3},  {"000000001", 45, 3},
  };
  // The nine characters are the pad cells in order. The fifth cell stops the instance with
  // direction 0 and speed 0, and every other cell sets its own direction and the given speed 3.
  for (const auto& c : kCases) {
    // Direction 10 and speed 1 are reset each time, so a case that changed nothing would fail.
    self_.SetDirection(10);
    self_.SetSpeed(1);
    Act("action_move", {Text(c.pad), Real(3)});
    EXPECT_DOUBLE_EQ(self_.direction, c.direction) << c.pad;
    EXPECT_DOUBLE_EQ(self_.speed, c.speed) << c.pad;
  }
}

TEST_F(ActionLibraryTest, PadsWithoutAChoiceLeaveTheMotion) {
  self_.SetDirection(10);
  self_.SetSpeed(1);
  Act("action_move", {Text("000000000"), Real(3)});
  EXPECT_EQ(TakeError(), "");
  // A pad of ten characters is rejected with an error and moves nothing.
  Act("action_move", {Text("1000000001"), Real(3)});
  EXPECT_EQ(TakeError(), "Wrong argument to action_move().");
  // A real counts as an empty text.
  Act("action_move", {Real(111111111), Real(3)});
  EXPECT_EQ(TakeError(), "Wrong argument to action_move().");
  // None of the three calls changed the motion.
  EXPECT_DOUBLE_EQ(self_.direction, 10);
  EXPECT_DOUBLE_EQ(self_.speed, 1);
}

TEST_F(ActionLibraryTest, RelativeAlarmsAddToRunningAlarmsOnly) {
  const struct {
    int before;
    double steps;
    bool relative;
    int after;
  } kCases[] = {
      {-1, 5, true, 5}, {3, 5, true, 8}, {3, 5, false, 5}, {0, 2.5, true, 2}, {7, -1, false, -1},
  };
  // A relative alarm adds to a running one, so 3 + 5 gives 8, but an alarm at -1 is simply set to
  // 5. From 0, 2.5 steps leave 2 in the integer alarm, and an absolute -1 is stored as -1.
  for (const auto& c : kCases) {
    self_.alarm[4] = c.before;
    Act("action_set_alarm", {Real(c.steps), Real(4)}, c.relative);
    EXPECT_EQ(self_.alarm[4], c.after) << c.before << " " << c.steps;
  }
  // Alarms outside 0..11 are no alarms.
  Act("action_set_alarm", {Real(5), Real(12)});
  Act("action_set_alarm", {Real(5), Real(-1)}, true);
}

TEST_F(ActionLibraryTest, AlignmentAllowsAThousandth) {
  const struct {
    double x, y, hsnap, vsnap;
    bool aligned;
  } kCases[] = {
      {64, 96.0005, 32, 32, true}, {64, 96.002, 32, 32, false}, {65, 96, 32, 32, false},
      {65, 96, 0, 32, true},       {65, 97, -4, 0, true},       {48, 0, 32, 8, false},
  };
  // Each axis counts as aligned when its position is within 0.001 of a multiple of its snap, and a
  // snap of 0 or less skips that axis. So x = 65 passes with snap 0, while 48 on a snap of 32
  // leaves 16 and fails.
  for (const auto& c : kCases) {
    self_.x = c.x;
    self_.y = c.y;
    EXPECT_EQ(Act("action_if_aligned", {Real(c.hsnap), Real(c.vsnap)}), c.aligned ? 1 : 0)
        << c.x << "," << c.y << " on " << c.hsnap << "x" << c.vsnap;
  }
}

TEST_F(ActionLibraryTest, VariablesCompareByOperation) {
  const struct {
    RValue first, second;
    double operation, answer;
  } kCases[] = {
      {Real(1), Real(2), 1, 1},     {Real(1), Real(2), 2, 0},      {Real(2), Real(2), 0, 1},
      {Real(2), Real(2), 7, 1},     {Real(2), Real(2.5), 0, 0},    {Text("a"), Text("b"), 1, 1},
      {Text("b"), Text("B"), 2, 1}, {Text("ab"), Text("a"), 2, 1}, {Text("é"), Text("z"), 2, 1},
      {Text(""), Text(""), 0, 1},
  };
  // Operation 0 tests for equal, 1 for less and 2 for greater, and other values such as 7 act as
  // equal. Texts compare by bytes: "b" > "B", "ab" > "a", and "é" > "z" because its first UTF-8
  // byte lies above 'z'.
  for (const auto& c : kCases)
    EXPECT_EQ(Act("action_if_variable", {c.first, c.second, Real(c.operation)}), c.answer)
        << c.operation;
  EXPECT_EQ(TakeError(), "");
  // A text cannot be compared with a real, so the answer is 0 and an error is reported.
  EXPECT_EQ(Act("action_if_variable", {Text("10"), Real(10), Real(0)}), 0);
  EXPECT_EQ(TakeError(), "Cannot compare arguments.");
}

TEST_F(ActionLibraryTest, HealthBarColoursFollowTheCodes) {
  const struct {
    double back_code, bar_code, health;
    const char* call;  // box, amount, back, min and max colour, direction, back, border
  } kCases[] = {
      {0, 0, 0, "draw_healthbar 1 2 3 4 0 0 255 255 0 0 1"},
      {0, 0, 50, "draw_healthbar 1 2 3 4 50 0 65535 65535 0 0 1"},
      {1, 0, 100, "draw_healthbar 1 2 3 4 100 0 65280 65280 0 1 1"},
      {1, 0, 150, "draw_healthbar 1 2 3 4 150 0 65280 65280 0 1 1"},
      {4, 1, 50, "draw_healthbar 1 2 3 4 50 16777215 8421504 8421504 0 1 1"},
      {1, 2, 30, "draw_healthbar 1 2 3 4 30 0 0 0 0 1 1"},
      {2, 17, 50, "draw_healthbar 1 2 3 4 50 8421504 16776960 16776960 0 1 1"},
      {16, 18, 50, "draw_healthbar 1 2 3 4 50 16776960 0 0 0 1 1"},
      {18, -1, 50, "draw_healthbar 1 2 3 4 50 0 0 0 0 1 1"},
  };
  // Each pair of codes picks the back and bar colours. A health of 150 is passed on as it is, but
  // its colours are those of 100.
  for (const auto& c : kCases) {
    Calls().clear();
    runtime::Game().health = c.health;
    Act("action_draw_health",
        {Real(1), Real(2), Real(3), Real(4), Real(c.back_code), Real(c.bar_code)});
    EXPECT_EQ(Calls(), std::vector<std::string>{c.call}) << c.back_code << " " << c.bar_code;
  }
  // Relative: both corners move with the instance.
  Calls().clear();
  self_.x = 10;
  self_.y = 20;
  runtime::Game().health = 0;
  Act("action_draw_health", {Real(1), Real(2), Real(3), Real(4), Real(0), Real(2)}, true);
  // Relative mode adds x 10 and y 20 to both corners, so 1, 2, 3, 4 become 11, 22, 13, 24.
  EXPECT_EQ(Calls(), std::vector<std::string>{"draw_healthbar 11 22 13 24 0 0 0 0 0 0 1"});
}

TEST_F(ActionLibraryTest, DrawnValuesAreWrittenAsTheirText) {
  runtime::Game().score = 1200;
  runtime::Game().lives = -1;
  Act("action_draw_variable", {Real(2.5), Real(1), Real(2)});
  Act("action_draw_variable", {Real(3), Real(1), Real(2)});
  Act("action_draw_variable", {Text("two"), Real(1), Real(2)});
  Act("action_draw_score", {Real(5), Real(6), Text("Score: ")});
  Act("action_draw_life", {Real(5), Real(6), Text("")});
  // Reals with a fraction are written with two decimals and whole reals without any. The score and
  // the lives follow their caption text directly.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"draw_text 1 2 2.50", "draw_text 1 2 3", "draw_text 1 2 two",
                                      "draw_text 5 6 Score: 1200", "draw_text 5 6 -1"}));
}

TEST_F(ActionLibraryTest, ParticleActionsShareTheirSlots) {
  // With no system yet, this makes one (id 10), then clears it and sets its depth.
  Act("action_partsyst_create", {Real(5)});
  Act("action_parttype_create", {Real(2), Real(3), Real(-1), Real(1), Real(2), Real(0.5)});
  // Mode 0 gives part_type_color_mix and mode 1 gives part_type_color2, each followed by
  // part_type_alpha2 with the two alpha arguments.
  Act("action_parttype_color", {Real(2), Real(0), Real(255), Real(65280), Real(1), Real(0)});
  Act("action_parttype_color", {Real(2), Real(1), Real(255), Real(65280), Real(1), Real(0)});
  // The last argument is passed on negated as the speed increment, so 0.25 becomes -0.25.
  Act("action_parttype_speed", {Real(2), Real(1), Real(2), Real(0), Real(90), Real(0.25)});
  // The step and death types are read from their slots, never made.
  Act("action_parttype_secondary", {Real(3), Real(2), Real(4), Real(9), Real(1)});
  // Bursting from emitter slot 1 before it exists reports an error and records no call.
  Act("action_partemit_burst", {Real(1), Real(2), Real(10)});
  const std::string missing_emitter = TakeError();
  Act("action_partemit_create", {Real(1), Real(0), Real(0), Real(10), Real(0), Real(20)});
  Act("action_partemit_burst", {Real(1), Real(2), Real(10)});
  // The stream's type comes from slot 3, id 21, and the count -4 is passed on unchanged.
  Act("action_partemit_stream", {Real(1), Real(3), Real(-4)});
  // Slots outside 0..15 are none.
  Act("action_parttype_life", {Real(16), Real(5), Real(6)});
  Act("action_partemit_create", {Real(-1), Real(0), Real(0), Real(10), Real(0), Real(20)});
  Act("action_partemit_destroy", {Real(1)});
  // The second destroy finds the slot empty, so only one destroy is recorded.
  Act("action_partemit_destroy", {Real(1)});
  Act("action_partsyst_clear", {});
  Act("action_partsyst_destroy", {});
  // The system is destroyed, so this clear records nothing.
  Act("action_partsyst_clear", {});
  // A later action makes a new system and keeps the types.
  Act("action_parttype_life", {Real(2), Real(5), Real(6)});
  // System 11 exists, so this call only clears it and sets depth -3, without making another
  // system.
  Act("action_partsyst_create", {Real(-3)});
  EXPECT_EQ(missing_emitter, "The particle emitter must first be created.");
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "part_system_create",
                         "part_system_clear 10",
                         "part_system_depth 10 5",
                         "part_type_create",
                         "part_type_shape 20 3",
                         "part_type_sprite 20 -1 1 0 0",
                         "part_type_size 20 1 2 0.50 0",
                         "part_type_color_mix 20 255 65280",
                         "part_type_alpha2 20 1 0",
                         "part_type_color2 20 255 65280",
                         "part_type_alpha2 20 1 0",
                         "part_type_speed 20 1 2 -0.25 0",
                         "part_type_direction 20 0 90 0 0",
                         "part_type_create",
                         "part_type_step 21 4 20",
                         "part_type_death 21 1 -1",
                         "part_emitter_create 10",
                         "part_emitter_region 10 30 0 10 0 20 0 0",
                         "part_emitter_burst 10 30 20 10",
                         "part_emitter_stream 10 30 21 -4",
                         "part_emitter_destroy 10 30",
                         "part_particles_clear 10",
                         "part_system_destroy 10",
                         "part_system_create",
                         "part_type_life 20 5 6",
                         "part_system_clear 11",
                         "part_system_depth 11 -3",
                     }));
}

// A call of action [function] with the given argument texts, as loaded.
resources::CAction ActionCall(const std::string& function, std::vector<std::string> arguments) {
  // Builds an action as the loader would store it: a function action with its argument texts and
  // the built-in looked up by name.
  resources::CAction action;
  action.execution_type = resources::kExecuteFunction;
  action.function_name = function;
  action.function = code::FindBuiltinFunction(function);
  action.argument_count = int32_t(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) action.argument_texts[i] = arguments[i];
  return action;
}

TEST_F(ActionLibraryTest, ARestartedGameMakesANewActionParticleSystem) {
  // The end of a game destroys every particle system, the actions' too.
  const int o = AddObject("o");
  Action(o, resources::kEventCreate, 0, ActionCall("action_partsyst_create", {"0"}));
  Code(o, resources::kEventStep, 0, "game_restart()");
  Place(AddRoom("r"), o, 0, 0);
  // The create action runs again after game_restart. Only the first six calls are compared: two
  // creations of a system, each followed by its clear and depth.
  Play(2);
  Calls().resize(std::min<size_t>(Calls().size(), 6));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"part_system_create", "part_system_clear 10",
                                               "part_system_depth 10 0", "part_system_create",
                                               "part_system_clear 11",
                                               "part_system_depth 11 0"}));
}

TEST_F(ActionLibraryTest, ActionsOverFamiliesNotRegisteredDoNothing) {
  // This program registers no dialogs, sound, CD, motion planning or
  // splash functions.
  const struct {
    const char* action;
    std::vector<RValue> arguments;
    const char* message;
  } kCases[] = {
      {"action_message", {Text("hello")}, ""},
      {"action_if_question", {Text("sure?")}, ""},
      {"action_highscore_show",
       {Real(-1), Real(1), Real(255), Real(0), Text("Arial,10,0,1,0,0,0")},
       ""},
      {"action_cd_playing", {}, ""},
      {"action_linear_step", {Real(10), Real(10), Real(2), Real(0)}, ""},
      {"action_show_video",
       {Text("intro.avi"), Real(0), Real(0)},
       "Video file not found (or name too long)."},
  };
  for (const auto& c : kCases) {
    // Each action answers 0, and only action_show_video reports an error, for its missing file.
    // The motion action leaves x at 0.
    EXPECT_EQ(Act(c.action, c.arguments), 0) << c.action;
    EXPECT_EQ(TakeError(), c.message) << c.action;
  }
  EXPECT_EQ(self_.x, 0);
}

}  // namespace
}  // namespace vendrel::testing
