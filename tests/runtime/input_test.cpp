// Keyboard, mouse and joystick input: the handlers' state, the keyboard,
// mouse and joystick events of the step, simulated key presses, closing
// the window, the input functions, and scripted input files.
#include <filesystem>
#include <fstream>

#include "resources/settings.h"
#include "runtime/input_script.h"
#include "tests/runtime/motion_fixture.h"
#include "tests/temp_path.h"

namespace vendrel::testing {
namespace {

using resources::kEventKeyboard;
using resources::kEventKeyPress;
using resources::kEventKeyRelease;
using resources::kEventMouse;
using runtime::Devices;
using runtime::Input;

// Adds to the motion fixture an input script written to a temporary file and a counter object.
// TearDown undoes both, along with the settings.
class InputTest : public MotionGameTest {
 protected:
  // Settings are reset because ClosingTheWindowHoldsEscape changes KeyEndGame. The script file is
  // removed only if one was written.
  void TearDown() override {
    resources::Settings() = resources::GameSettings();
    if (!script_.empty()) std::filesystem::remove(script_);
    MotionGameTest::TearDown();
  }

  // Installs [text] as the input script of the run.
  void Script(const std::string& text) {
    script_ = TestTempPath("_input.txt");
    std::ofstream(script_) << text;
    std::string error;
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(runtime::InstallInput(script_, &error)) << error;
  }

  // An object whose begin step counts the steps in global.s.
  int Counter() {
    // The counter is placed before the other instances in these tests, so the global.s their
    // events read equals the number of the current step.
    const int o = AddObject("counter");
    Code(o, resources::kEventCreate, 0, "global.s = 0");
    Code(o, resources::kEventStep, 1, "global.s += 1");
    return o;
  }

  // Path of the written script; empty when the test installed none.
  std::string script_;
};

// Backspace removes the last character and leaves an empty text empty, but it still becomes the
// last character. Other control characters, such as \r, are recorded only as keyboard_lastchar.
// After 1030 typed letters the text has been cut to 1024 before each append, so it ends at 1025
// characters, the last being 'a' + 15.
TEST_F(InputTest, TypedCharactersBuildTheKeyboardString) {
  struct Case {
    std::string typed;
    std::string text, lastchar;
  };
  const Case cases[] = {
      {"ab\bc", "ac", "c"},
      {"\b\b", "", "\b"},
      {"x\x05", "x", "\x05"},  // control characters only become the last character
      {"a\r", "a", "\r"},
  };
  for (const Case& c : cases) {
    // Without this, keyboard_string and keyboard_lastchar would carry over between cases.
    runtime::ClearAllInput();
    // The cast keeps each char as a byte value 0..255.
    for (char ch : c.typed) runtime::HandleCharacter(static_cast<unsigned char>(ch));
    EXPECT_EQ(Input().keyboard_string, c.text);
    EXPECT_EQ(Input().keyboard_lastchar, c.lastchar);
  }
  // The text is cut to 1024 before each new character.
  runtime::ClearAllInput();
  for (int i = 0; i < 1030; ++i) runtime::HandleCharacter('a' + i % 26);
  EXPECT_EQ(Input().keyboard_string.size(), 1025u);
  EXPECT_EQ(Input().keyboard_string.back(), 'a' + 1029 % 26);
}

// keyboard_key follows the latest key down and is cleared only when that same key goes up, which
// also sets keyboard_lastkey. A key pressed and released within one step has both its pressed and
// released flags set.
TEST_F(InputTest, KeyHandlersAndTheKeyMap) {
  runtime::HandleKeyDown(65);
  runtime::HandleKeyDown(66);
  EXPECT_EQ(Input().keyboard_key, 66);
  runtime::HandleKeyUp(65);  // not the current key: keyboard_key stays
  EXPECT_EQ(Input().keyboard_key, 66);
  runtime::HandleKeyUp(66);
  EXPECT_EQ(Input().keyboard_key, 0);
  EXPECT_EQ(Input().keyboard_lastkey, 66);
  EXPECT_TRUE(Devices().key_pressed[65]);
  EXPECT_TRUE(Devices().key_released[65]);

  // Auto-repeat does not press again.
  runtime::EndStepInput();
  runtime::HandleKeyDown(70);
  runtime::EndStepInput();
  runtime::HandleKeyDown(70);
  EXPECT_FALSE(Devices().key_pressed[70]);
  EXPECT_TRUE(Devices().key_down[70]);

  // Codes outside 0..255 after the map are ignored.
  runtime::HandleKeyDown(300);
  EXPECT_EQ(Input().keyboard_key, 70);
  Devices().key_map[71] = 999;
  runtime::HandleKeyDown(71);
  EXPECT_EQ(Input().keyboard_key, 70);
}

// With no key held, check(0) reads 1 and check(1) reads 0, and keyboard_get_map(300) returns 300.
// After the simulated press of 65 through the map from 65 to 66, the mapped checks see 66 while
// keyboard_check_direct sees the physical 65. Codes 300 and -1 read 0. After keyboard_unset_map,
// 65 maps to itself. keyboard_clear(66) leaves check(1) and pressed(1) at 0.
TEST_F(InputTest, KeyCheckFunctions) {
  const int o = AddObject("o");
  Code(o, resources::kEventCreate, 0,
       "log(keyboard_check(0), keyboard_check(1), keyboard_check(65));"
       "keyboard_set_map(65, 66); log(keyboard_get_map(65), keyboard_get_map(300));"
       "keyboard_key_press(65); io_handle();"
       "log(keyboard_check(0), keyboard_check(1), keyboard_check(65), keyboard_check(66),"
       " keyboard_check_pressed(66), keyboard_check_direct(65), keyboard_check_direct(66),"
       " keyboard_check(300), keyboard_check(-1));"
       "keyboard_unset_map(); log(keyboard_get_map(65));"
       "keyboard_clear(66); log(keyboard_check(1), keyboard_check_pressed(1))");
  Place(AddRoom("r"), o, 0, 0);
  Begin();
  EXPECT_EQ(Log(), Lines({"1 0 0", "66 300", "0 1 0 1 1 1 0 0 0", "65", "0 0"}));
}

// Script inputs for a step arrive before that step's events. A held A gives one press, a keyboard
// event in every step it is down (steps 2 to 4), and one release in step 5 with no keyboard event.
// Space, pressed and released in step 7, still gets keyboard, press and release events in that one
// step. Press event 1 fires on each new press.
TEST_F(InputTest, HeldKeyGivesOnePressKeyboardEveryStepAndOneRelease) {
  const int counter = Counter();
  const int o = AddObject("o");
  Code(o, kEventKeyboard, 65, "log(global.s, 'keyboard A')");
  Code(o, kEventKeyPress, 65, "log(global.s, 'press A')");
  Code(o, kEventKeyRelease, 65, "log(global.s, 'release A')");
  Code(o, kEventKeyPress, 1, "log(global.s, 'press any')");
  // Release event 0 fires in a step in which no key is released; the guard keeps only step 1's.
  Code(o, kEventKeyRelease, 0, "if (global.s == 1) log(global.s, 'release none')");
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 0, 0);
  // Each line is a step, an event and its values. Keys are given by letter, number or vk_ name,
  // and # starts a comment line.
  Script("2 key_down A\n5 key_up 65\n# a key pressed and released within one step\n"
         "7 key_down vk_space\n7 key_up vk_space\n");
  // These events are added after the script is installed; only the state when Play starts matters.
  Code(o, kEventKeyboard, 32, "log(global.s, 'keyboard space')");
  Code(o, kEventKeyPress, 32, "log(global.s, 'press space')");
  Code(o, kEventKeyRelease, 32, "log(global.s, 'release space')");
  Play(8);
  EXPECT_EQ(Log(), Lines({"1 release none", "2 keyboard A", "2 press A", "2 press any",
                          "3 keyboard A", "4 keyboard A", "5 release A", "7 keyboard space",
                          "7 press space", "7 press any", "7 release space"}));
}

// Key 200 has no key event of its own, but while it is held it fires event 1 and keeps event 0
// from firing. Event 0 returns in step 3, after the release.
TEST_F(InputTest, KeysAboveTheEventRangeCountForAnyKeyOnly) {
  const int counter = Counter();
  const int o = AddObject("o");
  Code(o, kEventKeyboard, 1, "log(global.s, 'any', keyboard_check(200))");
  Code(o, kEventKeyboard, 0, "log(global.s, 'none')");
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 0, 0);
  Script("2 key_down 200\n3 key_up 200\n");
  Play(3);
  EXPECT_EQ(Log(), Lines({"1 none", "2 any 1", "3 none"}));
}

// keyboard_key_press does not change keyboard_check at once. The press shows in the next step,
// together with its typed character and keyboard_lastkey. A simulated shift makes ord('B') type an
// upper case B, and the simulated release of 65 reads as released in step 3.
TEST_F(InputTest, SimulatedPressesArriveWithTheNextMessages) {
  const int counter = Counter();
  const int o = AddObject("o");
  Code(o, resources::kEventStep, 0,
       "if (global.s == 1) { keyboard_key_press(65); log(1, keyboard_check(65)) }"
       "if (global.s == 2) { log(2, keyboard_check_pressed(65), keyboard_string, keyboard_lastkey);"
       " keyboard_key_press(vk_shift); keyboard_key_press(ord('B')); keyboard_key_release(65) }"
       "if (global.s == 3) log(3, keyboard_check_released(65), keyboard_string,"
       " keyboard_check_direct(vk_shift), keyboard_check(vk_shift))");
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 0, 0);
  Play(3);
  EXPECT_EQ(Log(), Lines({"1 0", "2 1 a 65", "3 1 aB 1 1"}));
}

// mouse_button follows the latest button down, and any button going up clears it, while
// mouse_lastbutton keeps 2. Button 4 is ignored.
TEST_F(InputTest, MouseButtonState) {
  runtime::HandleMouseButton(1, true);
  runtime::HandleMouseButton(2, true);
  EXPECT_EQ(Input().mouse_button, 2);
  runtime::HandleMouseButton(2, false);
  // Any button going up clears mouse_button, though the left is held.
  EXPECT_EQ(Input().mouse_button, 0);
  EXPECT_EQ(Input().mouse_lastbutton, 2);
  runtime::HandleMouseButton(4, true);  // no such button
  EXPECT_EQ(Input().mouse_lastbutton, 2);

  const int counter = Counter();
  const int o = AddObject("o");
  Code(o, resources::kEventStep, 0,
       "log(mouse_check_button(-1), mouse_check_button(0), mouse_check_button(1),"
       " mouse_check_button(2), mouse_check_button_released(2), mouse_check_button_pressed(1),"
       " mouse_check_button(4), keyboard_check_direct(1));"
       "mouse_clear(1); log(mouse_check_button(0), mouse_check_button_released(-1))");
  // In step 1, left and button 2 go down and button 2 comes up. Button 2 therefore reads released,
  // left reads held and pressed, and keyboard_check_direct(1) reads 1. After mouse_clear(1),
  // check(0) reads 1, but the release of button 2 is still seen through -1.
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 0, 0);
  Script("1 mouse_down left\n1 mouse_down 2\n1 mouse_up right\n");
  Play(1);
  EXPECT_EQ(Log(), Lines({"1 0 1 0 1 1 0 1", "1 1"}));
}

// The box sits at 100,100, so the mouse at 50,50 fires nothing in step 1. Within a step the log
// shows held events first, then pressed, released, enter or leave, and wheel, with each local
// event before its global ones. Local events, no button among them, need the mouse over the
// instance, so the press at 10,10 in step 5 gives only global events and leave. The wheel event
// fires at 10,10 too.
TEST_F(InputTest, MouseEventsUnderTheMouseAndEverywhere) {
  const int counter = Counter();
  const int box = AddBoxSprite("box", 16, 16);
  const int o = AddObject("o");
  Object(o).sprite = box;
  const struct {
    int number;
    const char* name;
  } events[] = {{0, "left"},         {3, "no button"},  {4, "left pressed"},
                {7, "left released"}, {10, "enter"},    {11, "leave"},
                {12, "global press"}, {13, "global release"}, {50, "global left"},
                {53, "global left pressed"}, {56, "global left released"}, {60, "wheel up"},
                {61, "wheel down"}};
  for (const auto& event : events)
    Code(o, kEventMouse, event.number,
         std::string("log(global.s, '") + event.name + "', mouse_x, mouse_y)");
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 100, 100);
  // mouse_up 1 releases the left button, as the released events in step 4 show.
  Script("1 mouse_move 50 50\n2 mouse_move 105 105\n3 mouse_down left\n4 mouse_up 1\n"
         "5 mouse_move 10 10\n5 mouse_down left\n6 wheel up\n6 mouse_up left\n");
  Play(6);
  EXPECT_EQ(Log(), Lines({"2 no button 105 105", "2 enter 105 105", "3 left 105 105",
                          "3 global left 105 105", "3 left pressed 105 105",
                          "3 global press 105 105", "3 global left pressed 105 105",
                          "4 no button 105 105", "4 left released 105 105",
                          "4 global release 105 105", "4 global left released 105 105",
                          "5 global left 10 10", "5 global press 10 10",
                          "5 global left pressed 10 10", "5 leave 10 10",
                          "6 global release 10 10", "6 global left released 10 10",
                          "6 wheel up 10 10"}));
}

TEST_F(InputTest, WindowEventsReachTheHandlers) {
  // These are the calls the window would make; the checks read the handler state directly.
  platform::InputEventSink& window = runtime::WindowEvents();
  // Both shift keys: the shared code stays held until both are up.
  window.KeyDown(16, 160);
  window.KeyDown(16, 161);
  window.KeyUp(16, 160);
  EXPECT_TRUE(Devices().direct[16]);
  EXPECT_FALSE(Devices().direct[160]);
  EXPECT_TRUE(Devices().direct[161]);
  EXPECT_TRUE(Devices().key_released[16]);
  window.KeyUp(16, 161);
  EXPECT_FALSE(Devices().direct[16]);

  window.Character('x');
  // A negative wheel amount sets wheel_down.
  window.Wheel(-2);
  window.MouseMoved(7, 9);
  window.MouseButton(3, true);
  EXPECT_EQ(Input().keyboard_string, "x");
  EXPECT_TRUE(Devices().wheel_down);
  EXPECT_FALSE(Devices().wheel_up);
  EXPECT_EQ(Input().mouse_x, 7);
  EXPECT_EQ(Input().mouse_y, 9);
  EXPECT_EQ(Input().mouse_button, 3);
  // Button 3 sets mouse_button to 3 and holds direct code 4.
  EXPECT_TRUE(Devices().direct[4]);  // the middle button's key code
  // Closing the window holds key 27 down without a press and makes it keyboard_lastkey.
  window.CloseRequested();
  EXPECT_TRUE(Devices().key_down[27]);
  EXPECT_FALSE(Devices().key_pressed[27]);
  EXPECT_EQ(Input().keyboard_lastkey, 27);
}

TEST_F(InputTest, WindowToRoomMappingGivesMouseX) {
  // The mapping turns 40,60 into 40/2 + 100 = 120 and 60/2 = 30.
  runtime::SetWindowToRoomMapping([](double wx, double wy, double& rx, double& ry) {
    rx = wx / 2 + 100;
    ry = wy / 2;
  });
  runtime::HandleCursor(40, 60);
  EXPECT_EQ(Input().mouse_x, 120);
  EXPECT_EQ(Input().mouse_y, 30);
  // The mapping is global state, so it is removed before other tests run.
  runtime::SetWindowToRoomMapping(nullptr);
}

// The close in step 2 holds escape. With KeyEndGame set, the game ends before step 2's events run.
// Without it, escape simply reads held until the step limit ends the game. SetUp and TearDown run
// for each case to reset the game, the settings and the script file.
TEST_F(InputTest, ClosingTheWindowHoldsEscape) {
  for (bool end_key : {false, true}) {
    SetUp();
    resources::Settings().KeyEndGame = end_key;
    const int counter = Counter();
    const int o = AddObject("o");
    Code(o, resources::kEventStep, 0, "log(global.s, keyboard_check(vk_escape))");
    const int r = AddRoom("r");
    Place(r, counter, 0, 0);
    Place(r, o, 0, 0);
    Script("2 close\n");
    Play(4);
    if (end_key)
      EXPECT_EQ(Log(), Lines({"1 0"}));  // the next step ends the game at once
    else
      EXPECT_EQ(Log(), Lines({"1 0", "2 1", "3 1", "4 1"}));
    EXPECT_FALSE(runtime::Game().running);
    TearDown();
  }
}

// keyboard_set_numlock changes keyboard_get_numlock only after the next io_handle, and setting the
// same state again keeps it. After switching it off, keyboard_check_released(144) reads 1.
TEST_F(InputTest, NumLockFollowsItsKey) {
  const int o = AddObject("o");
  Code(o, resources::kEventCreate, 0,
       "a = keyboard_get_numlock(); keyboard_set_numlock(true); b = keyboard_get_numlock();"
       "io_handle(); c = keyboard_get_numlock(); keyboard_set_numlock(true); io_handle();"
       "d = keyboard_get_numlock(); keyboard_set_numlock(false); io_handle();"
       "log(a, b, c, d, keyboard_get_numlock(), keyboard_check_released(144))");
  Place(AddRoom("r"), o, 0, 0);
  Begin();
  EXPECT_EQ(Log(), Lines({"0 0 1 1 0 1"}));
}

// With a script and no window, keyboard_wait and mouse_wait take the script's next input however
// far ahead its step is (40 and 90 here). Once the script is used up, mouse_wait returns without
// waiting.
TEST_F(InputTest, WaitsTakeTheScriptsNextInputWithoutAWindow) {
  const int o = AddObject("o");
  Code(o, resources::kEventCreate, 0,
       "keyboard_wait(); log(keyboard_lastkey, keyboard_check(vk_enter));"
       "mouse_wait(); log(mouse_lastbutton); mouse_wait(); log('no more input')");
  Place(AddRoom("r"), o, 0, 0);
  Script("40 key_down vk_enter\n90 mouse_down right\n");
  Begin();
  EXPECT_EQ(Log(), Lines({"13 1", "2", "no more input"}));
}

// A joystick exists only from its first scripted input, and joystick_name returns empty until
// then. joystick_xpos is scaled by 100 and rounded for logging, so -1 and 0.5 show as -100 and 50.
// Button 33 reads 0. The pov reads -1 before any input and after a scripted -1. A scripted
// joystick reports 6 axes. The empty name leaves a trailing space in the log line.
TEST_F(InputTest, ScriptedJoysticks) {
  const int counter = Counter();
  const int o = AddObject("o");
  Code(o, kEventMouse, 16, "log(global.s, 'joy1 left')");
  Code(o, kEventMouse, 18, "log(global.s, 'joy1 up')");
  Code(o, kEventMouse, 23, "log(global.s, 'joy1 button 3')");
  Code(o, kEventMouse, 32, "log(global.s, 'joy2 right')");
  Code(o, resources::kEventStep, 0,
       "log(global.s, joystick_exists(1), joystick_exists(2), joystick_direction(1),"
       " joystick_direction(2), round(joystick_xpos(1) * 100), joystick_check_button(1, 3),"
       " joystick_check_button(1, 33), joystick_pov(1), joystick_axes(1), joystick_name(2))");
  const int r = AddRoom("r");
  Place(r, counter, 0, 0);
  Place(r, o, 0, 0);
  Script("2 joystick_axis 1 x -1\n2 joystick_axis 1 y -1\n2 joystick_button 1 3 down\n"
         "2 joystick_pov 1 90\n3 joystick_axis 2 x 1\n3 joystick_axis 1 y 0\n"
         "3 joystick_axis 1 x 0.5\n3 joystick_button 1 3 up\n3 joystick_pov 1 -1\n");
  Play(3);
  EXPECT_EQ(Log(), Lines({"1 0 0 101 101 0 0 0 -1 0 ", "2 joy1 left", "2 joy1 up",
                          "2 joy1 button 3", "2 1 0 103 101 -100 1 0 90 6 ",
                          "3 joy2 right", "3 1 1 102 102 50 0 0 -1 6 Scripted joystick"}));
}

// Parsed events are ordered by step, and lines with the same step keep their file order. Key names
// become codes (vk_left gives 37 and q gives upper case Q), middle is button 3, and axis v is
// index 5 of x y z r u v. Axis and pov amounts go to value. Blank lines, comments and leading or
// trailing blanks, \r among them, are skipped. Text takes the escapes \", \\, \b and \r.
TEST(InputScript, ParsesEveryEvent) {
  std::vector<runtime::ScriptedInput> events;
  std::string error;
  ASSERT_TRUE(runtime::ParseInputScript(
      "# comment\n\n3 key_down vk_left\n1 text \"a\\\"b\\\\c\\b\\r\"  \r\n"
      "  2 mouse_move 10 -4\n1 key_up q\n2 mouse_down middle\n2 wheel down\n5 close\n"
      "4 joystick_axis 2 v -0.5\n4 joystick_button 1 32 up\n4 joystick_pov 1 270\n",
      events, error))
      << error;
  using Kind = runtime::ScriptedInput::Kind;
  struct Expected {
    int64_t step;
    Kind kind;
    int a, b;
  };
  const Expected expected[] = {
      {1, Kind::kText, 0, 0},          {1, Kind::kKeyUp, 'Q', 0},
      {2, Kind::kMouseMove, 10, -4},   {2, Kind::kMouseDown, 3, 0},
      {2, Kind::kWheelDown, 0, 0},     {3, Kind::kKeyDown, 37, 0},
      {4, Kind::kJoystickAxis, 2, 5},  {4, Kind::kJoystickButtonUp, 1, 32},
      {4, Kind::kJoystickPov, 1, 0},   {5, Kind::kClose, 0, 0},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].step, expected[i].step) << i;
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].a, expected[i].a) << i;
    EXPECT_EQ(events[i].b, expected[i].b) << i;
  }
  EXPECT_EQ(events[0].text, "a\"b\\c\b\r");
  EXPECT_EQ(events[6].value, -0.5);
  EXPECT_EQ(events[8].value, 270);
}

// Script text is read as UTF-8 and stored as Windows-1252 bytes. A character that Windows-1252
// lacks fails the whole parse with this reason.
TEST(InputScript, TextBecomesWindows1252) {
  std::vector<runtime::ScriptedInput> events;
  std::string error;
  ASSERT_TRUE(runtime::ParseInputScript("1 text \"caf\xC3\xA9 \xE2\x82\xAC\"", events, error));
  EXPECT_EQ(events[0].text, "caf\xE9 \x80");
  EXPECT_FALSE(runtime::ParseInputScript("1 text \"\xE2\x86\x92\"", events, error));
  EXPECT_EQ(error, "line 1: text holds a character that Windows-1252 lacks");
}

TEST(InputScript, ReportsTheLineAndTheReason) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"x key_down 65", "line 1: the step must be a number, not \"x\""},
      {"-1 key_down 65", "line 1: the step must be a number, not \"-1\""},
      {"\n\n1 key_down", "line 3: key_down takes 1 value"},
      {"1 key_down vk_nothing", "line 1: unknown key \"vk_nothing\""},
      {"1 key_down 256", "line 1: unknown key \"256\""},
      {"1 key_down 7x", "line 1: unknown key \"7x\""},
      {"1 text abc", "line 1: text must be in double quotes"},
      {"1 text \"abc", "line 1: text without its closing quote"},
      {"1 text \"a\\qb\"", "line 1: unknown escape in text"},
      {"1 fly", "line 1: unknown event \"fly\""},
      {"1", "line 1: an event must follow the step"},
      {"1 mouse_down 4", "line 1: unknown mouse button \"4\""},
      {"1 mouse_move 1.5 2", "line 1: X must be a whole number, not \"1.5\""},
      {"1 wheel left", "line 1: wheel goes up or down, not \"left\""},
      {"1 close now", "line 1: close takes 0 values"},
      {"1 joystick_axis 1 w 0", "line 1: unknown joystick axis \"w\" (x y z r u v)"},
      {"1 joystick_axis 1 x 2", "line 1: the axis position must lie in -1..1, not \"2\""},
      {"1 joystick_button 1 33 down", "line 1: joystick buttons are 1..32"},
      {"1 joystick_button 1 3 held", "line 1: a joystick button goes down or up, not \"held\""},
      {"1 joystick_pov 1 360", "line 1: the hat angle must be -1 or lie in 0..359, not \"360\""},
      {"1 pause now", "line 1: pause takes no value"},
      {"1 step 0", "line 1: step takes a count of 1 or more"},
      {"1 unwatch", "line 1: unwatch takes a count of 1 or more"},
      {"1 speed fast", "line 1: speed takes a whole number"},
      {"1 watch x", "line 1: watch takes one text in double quotes"},
      {"1 execute \"a\" \"b\"", "line 1: execute takes one text in double quotes"},
      {"1 show", "line 1: show takes globals, instances, messages or local, not \"\""},
      {"1 show globals 2", "line 1: show globals takes no value"},
      {"1 show local 100001",
       "line 1: show local takes an instance id or object name in double quotes"},
  };
  for (const Case& c : cases) {
    std::vector<runtime::ScriptedInput> events;
    std::string error;
    EXPECT_FALSE(runtime::ParseInputScript(c.script, events, error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// Debug commands are sorted by step like input events, and step without a count means 1. Each one
// counts as a debug command and none as an answer.
TEST(InputScript, ParsesDebugCommands) {
  std::vector<runtime::ScriptedInput> events;
  std::string error;
  ASSERT_TRUE(runtime::ParseInputScript(
      "4 pause\n4 step\n4 step 3\n5 run\n6 restart\n7 stop\n1 watch \"global.n * 2\"\n"
      "2 unwatch 2\n2 watch_clear\n2 watch_load \"w.txt\"\n2 watch_save \"w.txt\"\n"
      "3 execute \"x = 'a'\"\n3 speed 60\n3 show globals\n3 show instances\n"
      "3 show messages\n3 show local \"obj_ball\"\n",
      events, error))
      << error;
  using Kind = runtime::ScriptedInput::Kind;
  struct Expected {
    int64_t step;
    Kind kind;
    int a;
    const char* text;
  };
  const Expected expected[] = {
      {1, Kind::kDebugWatch, 0, "global.n * 2"}, {2, Kind::kDebugUnwatch, 2, ""},
      {2, Kind::kDebugWatchClear, 0, ""},        {2, Kind::kDebugWatchLoad, 0, "w.txt"},
      {2, Kind::kDebugWatchSave, 0, "w.txt"},    {3, Kind::kDebugExecute, 0, "x = 'a'"},
      {3, Kind::kDebugSpeed, 60, ""},            {3, Kind::kDebugShowGlobals, 0, ""},
      {3, Kind::kDebugShowInstances, 0, ""},     {3, Kind::kDebugShowMessages, 0, ""},
      {3, Kind::kDebugShowLocal, 0, "obj_ball"}, {4, Kind::kDebugPause, 0, ""},
      {4, Kind::kDebugStep, 1, ""},              {4, Kind::kDebugStep, 3, ""},
      {5, Kind::kDebugRun, 0, ""},               {6, Kind::kDebugRestart, 0, ""},
      {7, Kind::kDebugStop, 0, ""},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].step, expected[i].step) << i;
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].a, expected[i].a) << i;
    EXPECT_EQ(events[i].text, expected[i].text) << i;
    EXPECT_TRUE(events[i].IsDebugCommand()) << i;
    EXPECT_FALSE(events[i].IsAnswer()) << i;
  }
}

// Answers are sorted by step too, each counts as an answer, and answer file text keeps its inner
// space.
TEST(InputScript, ParsesAnswersToDialogs) {
  std::vector<runtime::ScriptedInput> events;
  std::string error;
  ASSERT_TRUE(runtime::ParseInputScript(
      "2 answer text \"Ann\"\n1 answer button 3\n1 answer item 0\n3 answer color 65280\n"
      "3 answer file \"a b.txt\"\n4 answer cancel\n",
      events, error))
      << error;
  using Kind = runtime::ScriptedInput::Kind;
  struct Expected {
    int64_t step;
    Kind kind;
    int a;
    const char* text;
  };
  const Expected expected[] = {
      {1, Kind::kAnswerButton, 3, ""},  {1, Kind::kAnswerItem, 0, ""},
      {2, Kind::kAnswerText, 0, "Ann"}, {3, Kind::kAnswerColor, 65280, ""},
      {3, Kind::kAnswerFile, 0, "a b.txt"}, {4, Kind::kAnswerCancel, 0, ""},
  };
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].step, expected[i].step) << i;
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].a, expected[i].a) << i;
    EXPECT_EQ(events[i].text, expected[i].text) << i;
    EXPECT_TRUE(events[i].IsAnswer()) << i;
  }
  // Each bad answer line fails with its own reason. events and error are reused because only the
  // reason is checked.
  const std::pair<const char*, const char*> bad[] = {
      {"1 answer", "line 1: answer takes button, item, color, text, file or cancel, not \"\""},
      {"1 answer yes", "line 1: answer takes button, item, color, text, file or cancel, not \"yes\""},
      {"1 answer button", "line 1: answer button takes one value"},
      {"1 answer button x", "line 1: answer button needs a whole number, not \"x\""},
      {"1 answer text abc", "line 1: answer text must be in double quotes"},
      {"1 answer cancel 2", "line 1: answer cancel takes no value"},
  };
  for (const auto& [script, reason] : bad) {
    EXPECT_FALSE(runtime::ParseInputScript(script, events, error)) << script;
    EXPECT_EQ(error, reason) << script;
  }
}

// Answers wait for dialogs: a dialog takes them in order once their step
// has come, whatever message processing did meanwhile.
TEST(InputScript, DialogsTakeAnswersOnceTheirStepHasCome) {
  // This test has no fixture, so it installs the script directly and afterwards resets steps_run
  // and the input for later tests.
  const std::string file = TestTempPath(".input");
  {
    std::ofstream out(file);
    out << "1 answer button 2\n3 answer text \"x\"\n1 key_down 65\n";
  }
  std::string error;
  ASSERT_TRUE(runtime::InstallInput(file, &error)) << error;
  EXPECT_TRUE(runtime::InputScripted());
  runtime::Game().steps_run = 0;
  runtime::ScriptedInput answer;
  // With steps_run at 0, the step-1 answer is due because step 1 is the step now running. The
  // step-1 key_down is not an answer and is passed over.
  ASSERT_TRUE(runtime::TakeDialogAnswer(answer));
  EXPECT_EQ(answer.kind, runtime::ScriptedInput::Kind::kAnswerButton);
  EXPECT_EQ(answer.a, 2);
  // The next answer belongs to step 3 and is not yet due.
  EXPECT_FALSE(runtime::TakeDialogAnswer(answer));
  // With steps_run at 2, step 3 is running, so the text answer becomes due.
  runtime::Game().steps_run = 2;
  ASSERT_TRUE(runtime::TakeDialogAnswer(answer));
  EXPECT_EQ(answer.text, "x");
  EXPECT_FALSE(runtime::TakeDialogAnswer(answer));
  runtime::Game().steps_run = 0;
  // Uninstalls the script so that no later test reads it.
  runtime::ResetInput();
  std::remove(file.c_str());
}

TEST(InputScript, MissingFileIsReported) {
  std::string error;
  EXPECT_FALSE(runtime::InstallInput("/nonexistent/keys.txt", &error));
  // The reason quotes the path as it was given.
  EXPECT_EQ(error, "Cannot read the input file \"/nonexistent/keys.txt\".");
  runtime::ResetInput();
}

}  // namespace
}  // namespace vendrel::testing
