/*
 * Turns window system events, simulated keys and a loaded input script into the keyboard, mouse
 * and joystick state that game code reads, and then into keyboard, mouse and joystick events for
 * instances. Platform events arrive through WindowInput and scripted ones through ApplyScripted,
 * and both feed the same Handle functions, which update Devices() and Input(). The per-step
 * functions are installed as runtime hooks by InstallInput, which also moves dialog answers and
 * debug commands from the script into their own queues. EndStepInput clears the one-step pressed,
 * released and wheel flags. ResetInput rebuilds all of this state but keeps the window-to-room
 * mapping.
 */
#include "runtime/input.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
#include <vector>

#include "base/value.h"
#include "interpreter/events.h"
#include "platform/keymap.h"
#include "resources/event.h"
#include "runtime/collision.h"
#include "runtime/game_loop.h"
#include "runtime/game_state.h"
#include "runtime/hooks.h"
#include "runtime/input_script.h"
#include "runtime/object_lists.h"

namespace vendrel::runtime {

namespace {

using resources::kEventKeyboard;
using resources::kEventKeyPress;
using resources::kEventKeyRelease;
using resources::kEventMouse;

constexpr size_t kMaxTypedText = 1024;
// Index into the direct (hardware) key state, used to pick the shifted character of a simulated
// key.
constexpr int kShiftKey = 16;

// Mouse event numbers.
constexpr int kMouseNoButton = 3;
constexpr int kMouseEnter = 10;
constexpr int kMouseLeave = 11;
constexpr int kMouseGlobalPress = 12;
constexpr int kMouseGlobalRelease = 13;
constexpr int kMouseWheelUp = 60;
constexpr int kMouseWheelDown = 61;
// Joystick event numbers of the first device; the second adds 15.
constexpr int kJoystickLeft = 16;
// First device buttons 1 to 8 use numbers 21 to 28, and the second device's use 36 to 43.
constexpr int kJoystickButton1 = 21;
constexpr int kJoystickSecondOffset = 15;
// Stick positions beyond these count as pushed.
constexpr int kStickLow = 20000;
// Scripted axes are stored as round((value + 1) * 32767), so a value of -0.4 gives 19660, below
// kStickLow, and 0.4 gives 45874, above this.
constexpr int kStickHigh = 44000;

// A key queued by SimulateKey, delivered on the next ProcessInputMessages.
struct PendingKey {
  int key;
  bool down;
};

// What the input side keeps beside the device state.
struct InputRuntime {
  std::deque<PendingKey> simulated;
  std::vector<ScriptedInput> script;
  // ApplyScriptUpTo stops at the first entry whose step is too late, so entries are expected in
  // ascending step order.
  size_t script_next = 0;
  // Scripted answers to dialogs, in step order, and the next one unused.
  std::vector<ScriptedInput> answers;
  size_t answer_next = 0;
  // Scripted commands to the debug window, in step order, and the next one.
  std::vector<ScriptedInput> debug_commands;
  size_t debug_next = 0;
  // Null means window coordinates are used unchanged as room coordinates.
  WindowToRoomMapping mapping = nullptr;
  // Scripted joysticks, which take the place of devices 0 and 1.
  std::array<platform::JoystickState, 2> scripted_joysticks;
  // Set by the first scripted event for a device; from then on QueryJoystick returns the scripted
  // state instead of reading the hardware.
  std::array<bool, 2> scripted_present{};
};

InputRuntime& Runtime() {
  static InputRuntime runtime;
  return runtime;
}

bool ValidKey(int key) { return key >= 0 && key < kKeyCount; }

// key_map starts as the identity; an out-of-range key passes through unchanged, so the callers'
// ValidKey check rejects it.
int Mapped(int key) { return ValidKey(key) ? Devices().key_map[size_t(key)] : key; }

// The cursor's room position through the drawing side's mapping.
void RoomPosition(int window_x, int window_y, double& room_x, double& room_y) {
  const WindowToRoomMapping mapping = Runtime().mapping;
  if (mapping != nullptr) {
    mapping(window_x, window_y, room_x, room_y);
  } else {
    room_x = window_x;
    room_y = window_y;
  }
}

// Flips the tracked state and pushes it to the real keyboard only when a person is playing.
void ToggleNumLock() {
  KeyboardMouseState& devices = Devices();
  devices.numlock = !devices.numlock;
  if (platform::HasInteractiveInput()) platform::SetNumLock(devices.numlock);
}

// A key as the hardware sends it: the hardware state, then the window's
// handler.
void HardwareKey(int key, int side_key, bool down) {
  // direct still holds the previous state here, so NumLock toggles only when it goes from up to
  // down, not on repeated key-downs while held.
  if (down && key == kNumLockKey && !Devices().direct[size_t(kNumLockKey)]) ToggleNumLock();
  SetDirectKey(key, side_key, down);
  if (down)
    HandleKeyDown(key);
  else
    HandleKeyUp(key);
}

// The window system's events, handed over by the platform layer.
class WindowInput final : public platform::InputEventSink {
 public:
  void KeyDown(int vk, int side_vk) override {
    SetDirectKey(vk, side_vk, true);
    // Reads the actual NumLock state from the platform rather than toggling it as HardwareKey
    // does.
    if (vk == kNumLockKey) Devices().numlock = platform::NumLockOn();
    HandleKeyDown(vk);
  }
  void KeyUp(int vk, int side_vk) override {
    SetDirectKey(vk, side_vk, false);
    HandleKeyUp(vk);
  }
  void Character(unsigned char c) override { HandleCharacter(c); }
  void MouseButton(int button, bool down) override { HandleMouseButton(button, down); }
  void MouseMoved(int x, int y) override { HandleCursor(x, y); }
  // Only the sign counts: positive steps are one wheel-up, zero or negative one wheel-down.
  void Wheel(int steps) override { HandleWheel(steps > 0); }
  void CloseRequested() override { HandleCloseRequest(); }
};

platform::JoystickState& ScriptedJoystick(int id) {
  InputRuntime& runtime = Runtime();
  // Id 2 uses slot 1 and any other id slot 0; the first use resets the slot and gives it 6 axes,
  // 32 buttons and a POV.
  const size_t device = id == 2 ? 1 : 0;
  platform::JoystickState& joystick = runtime.scripted_joysticks[device];
  if (!runtime.scripted_present[device]) {
    runtime.scripted_present[device] = true;
    joystick = platform::JoystickState();
    joystick.name = "Scripted joystick";
    joystick.axis_count = 6;
    joystick.button_count = 32;
    joystick.has_pov = true;
  }
  return joystick;
}

void ApplyScripted(const ScriptedInput& event) {
  using Kind = ScriptedInput::Kind;
  switch (event.kind) {
    case Kind::kKeyDown:
    case Kind::kKeyUp:
      HardwareKey(event.a, 0, event.kind == Kind::kKeyDown);
      break;
    case Kind::kMouseMove:
      HandleCursor(event.a, event.b);
      break;
    case Kind::kMouseDown:
    case Kind::kMouseUp:
      HandleMouseButton(event.a, event.kind == Kind::kMouseDown);
      break;
    case Kind::kWheelUp:
    case Kind::kWheelDown:
      HandleWheel(event.kind == Kind::kWheelUp);
      break;
    case Kind::kText:
      for (char c : event.text) HandleCharacter(static_cast<unsigned char>(c));
      break;
    case Kind::kClose:
      HandleCloseRequest();
      break;
    case Kind::kJoystickAxis: {
      // Maps -1..1 onto the axis range: -1 gives 0, 0 gives 32767, 1 gives 65534; the clamp keeps
      // out-of-range values within 0..65535.
      const double position = std::round((event.value + 1.0) * 32767.0);
      ScriptedJoystick(event.a).axes[size_t(event.b)] = int(std::clamp(position, 0.0, 65535.0));
      break;
    }
    case Kind::kJoystickButtonDown:
      // Button numbers are 1-based: button 1 sets bit 0.
      ScriptedJoystick(event.a).buttons |= 1u << (event.b - 1);
      break;
    case Kind::kJoystickButtonUp:
      ScriptedJoystick(event.a).buttons &= ~(1u << (event.b - 1));
      break;
    case Kind::kJoystickPov:
      // A negative value stores 65535; otherwise the value is scaled by 100, so 90 becomes 9000.
      ScriptedJoystick(event.a).pov = event.value < 0.0 ? 65535 : int(event.value * 100.0);
      break;
    case Kind::kAnswerButton:
    case Kind::kAnswerItem:
    case Kind::kAnswerColor:
    case Kind::kAnswerText:
    case Kind::kAnswerFile:
    case Kind::kAnswerCancel:
      break;  // kept apart by InstallInput; dialogs take them
    case Kind::kDebugPause:
    case Kind::kDebugRun:
    case Kind::kDebugStep:
    case Kind::kDebugRestart:
    case Kind::kDebugStop:
    case Kind::kDebugWatch:
    case Kind::kDebugUnwatch:
    case Kind::kDebugWatchClear:
    case Kind::kDebugWatchLoad:
    case Kind::kDebugWatchSave:
    case Kind::kDebugExecute:
    case Kind::kDebugSpeed:
    case Kind::kDebugShowGlobals:
    case Kind::kDebugShowInstances:
    case Kind::kDebugShowMessages:
    case Kind::kDebugShowLocal:
      break;  // kept apart by InstallInput; the debugger takes them
  }
}

// Applies the scripted events of every step up to [step].
void ApplyScriptUpTo(int64_t step) {
  InputRuntime& runtime = Runtime();
  while (runtime.script_next < runtime.script.size() &&
         runtime.script[runtime.script_next].step <= step)
    ApplyScripted(runtime.script[runtime.script_next++]);
}

// Drains the whole queue in each call. A simulated shift delivered earlier in the queue already
// counts when later keys pick their character.
void DeliverSimulatedKeys() {
  InputRuntime& runtime = Runtime();
  while (!runtime.simulated.empty()) {
    const PendingKey pending = runtime.simulated.front();
    runtime.simulated.pop_front();
    HardwareKey(pending.key, 0, pending.down);
    // The window's message loop turns a key-down into the character the
    // key types, as it does for a key of the keyboard.
    if (pending.down && ValidKey(pending.key)) {
      const bool shift = Devices().direct[size_t(kShiftKey)];
      if (const unsigned char c = platform::CharacterOfVirtualKey(pending.key, shift))
        HandleCharacter(c);
    }
  }
}

// Dispatches event (type, key) for the keys set in [a] or [b], ascending
// from 8, then the no-key (0) or any-key (1) event.
void KeyPass(int type, const std::array<bool, kKeyCount>& a,
             const std::array<bool, kKeyCount>* b) {
  // Keys below 8 never get their own event, so event numbers 0 and 1 always mean only no key or
  // any key.
  bool any = false;
  for (int key = 8; key < kKeyCount; ++key) {
    if (a[size_t(key)] || (b != nullptr && (*b)[size_t(key)])) {
      any = true;
      DispatchEvent(type, key);
    }
  }
  DispatchEvent(type, any ? 1 : 0);
}

// Performs mouse event [number] for the instances of the objects that
// have it for which [wanted] holds.
template <class Wanted>
void DispatchMouse(int number, Wanted wanted) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  for (size_t k = 0; k < ObjectsWithEvent(kEventMouse, number).size(); ++k) {
    const int object = ObjectsWithEvent(kEventMouse, number)[k];
    for (int j = 0; j < room->ObjectCount(object); ++j) {
      CInstance* instance = room->ObjectAt(object, j);
      // Destroyed instances still in the lists are skipped.
      if (!instance->destroyed && wanted(*instance))
        interp::PerformEvent(instance, instance, kEventMouse, number);
    }
  }
}

bool UnderMouse(const CInstance& instance) {
  const KeyboardMouseState& devices = Devices();
  return PointTest(instance, devices.mouse_x, devices.mouse_y, true);
}

// Uses the position from before the latest MouseEvents update; together with UnderMouse it decides
// the enter and leave events.
bool WasUnderMouse(const CInstance& instance) {
  const KeyboardMouseState& devices = Devices();
  return PointTest(instance, devices.previous_mouse_x, devices.previous_mouse_y, true);
}

}  // namespace

KeyboardMouseState::KeyboardMouseState() {
  for (int key = 0; key < kKeyCount; ++key) key_map[size_t(key)] = key;
}

KeyboardMouseState& Devices() {
  static KeyboardMouseState devices;
  return devices;
}

void SetWindowToRoomMapping(WindowToRoomMapping mapping) { Runtime().mapping = mapping; }

// The press flag is set only on the change from up to down, so repeated key-downs while held give
// one press.
void HandleKeyDown(int key) {
  key = Mapped(key);
  if (!ValidKey(key)) return;
  KeyboardMouseState& devices = Devices();
  Input().keyboard_key = key;
  Input().keyboard_lastkey = key;
  if (!devices.key_down[size_t(key)]) devices.key_pressed[size_t(key)] = true;
  devices.key_down[size_t(key)] = true;
}

void HandleKeyUp(int key) {
  key = Mapped(key);
  if (!ValidKey(key)) return;
  KeyboardMouseState& devices = Devices();
  // keyboard_key is cleared only when it is this key, so releasing an earlier key leaves a later
  // held key in place.
  if (Input().keyboard_key == key) Input().keyboard_key = 0;
  devices.key_down[size_t(key)] = false;
  devices.key_released[size_t(key)] = true;
}

// Every character, control codes included, becomes keyboard_lastchar; backspace (8) deletes the
// last typed character, other codes below 32 are not typed, and 32 or above are appended.
void HandleCharacter(unsigned char c) {
  InputState& input = Input();
  input.keyboard_lastchar = std::string(1, static_cast<char>(c));
  std::string& text = input.keyboard_string;
  // Trimming happens before the append, so the text keeps the last 1024 characters and can reach
  // 1025.
  if (text.size() > kMaxTypedText) text.erase(0, text.size() - kMaxTypedText);
  if (c == 8) {
    if (!text.empty()) text.pop_back();
  } else if (c >= 32) {
    text += static_cast<char>(c);
  }
}

void HandleMouseButton(int button, bool down) {
  // Only buttons 1 to 3 are handled; other numbers are ignored.
  if (button < 1 || button > 3) return;
  KeyboardMouseState& devices = Devices();
  InputState& input = Input();
  // The Windows key state holds the buttons as codes 1, 2 and 4.
  static constexpr int kButtonKeys[4] = {0, 1, 2, 4};
  devices.direct[size_t(kButtonKeys[button])] = down;
  // Unlike keys, every button-down sets the pressed flag. Any button-up sets mouse_button to 0,
  // whichever button was released.
  if (down) {
    input.mouse_button = button;
    input.mouse_lastbutton = button;
    devices.button_down[size_t(button)] = true;
    devices.button_pressed[size_t(button)] = true;
  } else {
    input.mouse_button = 0;
    devices.button_down[size_t(button)] = false;
    devices.button_released[size_t(button)] = true;
  }
}

void HandleWheel(bool up) {
  if (up)
    Devices().wheel_up = true;
  else
    Devices().wheel_down = true;
}

void HandleCursor(int window_x, int window_y) {
  KeyboardMouseState& devices = Devices();
  devices.cursor_x = window_x;
  devices.cursor_y = window_y;
  // Input's position follows the cursor at once; MouseEvents recomputes it from the stored window
  // position each step, even when the cursor has not moved.
  RoomPosition(window_x, window_y, Input().mouse_x, Input().mouse_y);
}

void HandleCloseRequest() {
  // Escape becomes held, but without a pressed flag or direct state, so only keyboard events for
  // Escape follow, not a key-press event.
  Devices().key_down[size_t(kEscapeKey)] = true;
  Input().keyboard_key = kEscapeKey;
  Input().keyboard_lastkey = kEscapeKey;
}

void SetDirectKey(int key, int side_key, bool down) {
  if (!ValidKey(key)) return;
  std::array<bool, kKeyCount>& direct = Devices().direct;
  // For right shift, key 16 with side key 161: left is 160, and direct[16] stays true while 160 or
  // 161 is down. A side key of 0 or out of range sets the shared code alone.
  if (side_key > 0 && ValidKey(side_key)) {
    direct[size_t(side_key)] = down;
    // The shared code stays down while either side is held (160/161 shift,
    // 162/163 control, 164/165 alt).
    const int left = side_key - (side_key % 2);
    direct[size_t(key)] = direct[size_t(left)] || direct[size_t(left + 1)];
  } else {
    direct[size_t(key)] = down;
  }
}

// direct, the cursor positions and the NumLock state are kept; only what game code sees and the
// per-key and per-button flags are cleared.
void ClearAllInput() {
  InputState& input = Input();
  input.keyboard_string.clear();
  input.keyboard_key = 0;
  input.keyboard_lastkey = 0;
  input.keyboard_lastchar.clear();
  input.mouse_button = 0;
  input.mouse_lastbutton = 0;
  KeyboardMouseState& devices = Devices();
  devices.key_down.fill(false);
  devices.key_pressed.fill(false);
  devices.key_released.fill(false);
  devices.button_down.fill(false);
  devices.button_pressed.fill(false);
  devices.button_released.fill(false);
  devices.wheel_up = false;
  devices.wheel_down = false;
}

// Held states stay; only the flags that last one step are cleared.
void EndStepInput() {
  KeyboardMouseState& devices = Devices();
  devices.key_pressed.fill(false);
  devices.key_released.fill(false);
  devices.button_pressed.fill(false);
  devices.button_released.fill(false);
  devices.wheel_up = false;
  devices.wheel_down = false;
}

void KeyboardEvents() {
  KeyboardMouseState& devices = Devices();
  // key_pressed is included so that a key pressed and released within one step still gets a
  // keyboard event.
  KeyPass(kEventKeyboard, devices.key_down, &devices.key_pressed);
  KeyPass(kEventKeyPress, devices.key_pressed, nullptr);
  KeyPass(kEventKeyRelease, devices.key_released, nullptr);
}

void JoystickEvents() {
  for (int id = 1; id <= 2; ++id) {
    platform::JoystickState state;
    if (!runtime::QueryJoystick(id, state)) continue;
    // Device 2: stick events 31 to 34 and buttons 36 to 43. Axis 0 below or above the limits gives
    // base or base + 1, axis 1 base + 2 or base + 3; these repeat each step while pushed or held.
    const int base = kJoystickLeft + (id - 1) * kJoystickSecondOffset;
    const int buttons = kJoystickButton1 + (id - 1) * kJoystickSecondOffset;
    if (state.axes[0] < kStickLow) DispatchEvent(kEventMouse, base);
    if (state.axes[0] > kStickHigh) DispatchEvent(kEventMouse, base + 1);
    if (state.axes[1] < kStickLow) DispatchEvent(kEventMouse, base + 2);
    if (state.axes[1] > kStickHigh) DispatchEvent(kEventMouse, base + 3);
    for (int b = 0; b < 8; ++b)
      if ((state.buttons & (1u << b)) != 0) DispatchEvent(kEventMouse, buttons + b);
  }
}

void MouseEvents() {
  KeyboardMouseState& devices = Devices();
  InputState& input = Input();
  // The previous room position is saved before the recompute; WasUnderMouse tests it.
  devices.previous_mouse_x = devices.mouse_x;
  devices.previous_mouse_y = devices.mouse_y;
  RoomPosition(devices.cursor_x, devices.cursor_y, devices.mouse_x, devices.mouse_y);
  input.mouse_x = devices.mouse_x;
  input.mouse_y = devices.mouse_y;

  bool any_button = false;
  // A held or pressed button b gives the instance event b - 1 and the global event b + 49; presses
  // then give b + 3, the global press and b + 52; releases b + 6, the global release and b + 55.
  for (int b = 1; b <= 3; ++b) {
    if (!devices.button_down[size_t(b)] && !devices.button_pressed[size_t(b)]) continue;
    any_button = true;
    DispatchMouse(b - 1, UnderMouse);
    DispatchEvent(kEventMouse, b + 49);
  }
  // A button released this step does not count, so the no-button event can run in that step.
  if (!any_button) DispatchMouse(kMouseNoButton, UnderMouse);
  for (int b = 1; b <= 3; ++b) {
    if (!devices.button_pressed[size_t(b)]) continue;
    DispatchMouse(b + 3, UnderMouse);
    DispatchEvent(kEventMouse, kMouseGlobalPress);
    DispatchEvent(kEventMouse, b + 52);
  }
  for (int b = 1; b <= 3; ++b) {
    if (!devices.button_released[size_t(b)]) continue;
    DispatchMouse(b + 6, UnderMouse);
    DispatchEvent(kEventMouse, kMouseGlobalRelease);
    DispatchEvent(kEventMouse, b + 55);
  }
  DispatchMouse(kMouseEnter,
                [](const CInstance& i) { return UnderMouse(i) && !WasUnderMouse(i); });
  DispatchMouse(kMouseLeave,
                [](const CInstance& i) { return WasUnderMouse(i) && !UnderMouse(i); });
  if (devices.wheel_up) DispatchEvent(kEventMouse, kMouseWheelUp);
  if (devices.wheel_down) DispatchEvent(kEventMouse, kMouseWheelDown);
}

platform::InputEventSink& WindowEvents() {
  static WindowInput window_input;
  return window_input;
}

void ProcessInputMessages() {
  // Platform events come first, then simulated keys, then the script, then the information and
  // debug windows.
  platform::PumpInputEvents(WindowEvents());
  DeliverSimulatedKeys();
  // Scripted input for the next step arrives once the room it belongs to
  // has started: not while a room change is still pending.
  if (!RoomChangePending()) ApplyScriptUpTo(Game().steps_run + 1);
  if (Hooks().information_window_messages != nullptr) Hooks().information_window_messages();
  if (Hooks().debug_window_messages != nullptr) Hooks().debug_window_messages();
}

// Runs until done() holds. Without interactive input, each pass applies the next scripted step at
// once, whatever its step number, and returns without done() once the script is used up; otherwise
// it polls every 50 ms.
void WaitForInput(bool (*done)()) {
  for (;;) {
    ProcessInputMessages();
    if (done()) return;
    if (!platform::HasInteractiveInput()) {
      // Only the script can end the wait: its next input arrives now.
      InputRuntime& runtime = Runtime();
      if (runtime.script_next >= runtime.script.size()) return;
      ApplyScriptUpTo(runtime.script[runtime.script_next].step);
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The queues are never emptied, only their indices advance, so this stays true after every
// scripted entry is used.
bool InputScripted() {
  const InputRuntime& runtime = Runtime();
  return !runtime.script.empty() || !runtime.answers.empty() || !runtime.debug_commands.empty();
}

// Returns the next command without consuming it; PopDebugCommand advances, and does nothing past
// the end.
const ScriptedInput* PeekDebugCommand() {
  const InputRuntime& runtime = Runtime();
  return runtime.debug_next < runtime.debug_commands.size()
             ? &runtime.debug_commands[runtime.debug_next]
             : nullptr;
}

void PopDebugCommand() {
  InputRuntime& runtime = Runtime();
  if (runtime.debug_next < runtime.debug_commands.size()) ++runtime.debug_next;
}

bool TakeDialogAnswer(ScriptedInput& answer) {
  InputRuntime& runtime = Runtime();
  // An answer is given only when its step is at most the next step: with steps_run at 10, an
  // answer for step 11 is taken and one for step 12 waits.
  if (runtime.answer_next >= runtime.answers.size() ||
      runtime.answers[runtime.answer_next].step > Game().steps_run + 1)
    return false;
  answer = runtime.answers[runtime.answer_next++];
  return true;
}

// Takes effect on the next ProcessInputMessages, not at once.
void SimulateKey(int key, bool down) { Runtime().simulated.push_back({key, down}); }

bool QueryJoystick(int id, platform::JoystickState& state) {
  // The platform is asked for device 0 or 1; with no script and no interactive input it returns
  // false with a default state.
  const size_t device = id == 2 ? 1 : 0;
  const InputRuntime& runtime = Runtime();
  if (runtime.scripted_present[device]) {
    state = runtime.scripted_joysticks[device];
    return true;
  }
  // Devices are only read when a person plays.
  if (!platform::HasInteractiveInput()) {
    state = platform::JoystickState();
    return false;
  }
  return platform::QueryJoystick(int(device), state);
}

bool InstallInput(const std::string& script_file, std::string* error) {
  // Resetting first drops any previous script's queues. An empty file name installs the hooks
  // without a script; a load failure returns the reason and installs no hooks.
  ResetInput();
  if (!script_file.empty()) {
    std::string reason;
    std::vector<ScriptedInput>& script = Runtime().script;
    if (!LoadInputScript(script_file, script, reason)) {
      if (error != nullptr) *error = reason;
      return false;
    }
    // Answers wait for dialogs, and debug commands for the debug window,
    // rather than for message processing.
    auto answers = std::stable_partition(script.begin(), script.end(),
                                         [](const ScriptedInput& event) { return !event.IsAnswer(); });
    Runtime().answers.assign(answers, script.end());
    script.erase(answers, script.end());
    auto commands = std::stable_partition(
        script.begin(), script.end(),
        [](const ScriptedInput& event) { return !event.IsDebugCommand(); });
    Runtime().debug_commands.assign(commands, script.end());
    script.erase(commands, script.end());
  }
  RuntimeHooks& hooks = Hooks();
  hooks.process_messages = ProcessInputMessages;
  hooks.clear_input = ClearAllInput;
  hooks.keyboard_events = KeyboardEvents;
  hooks.joystick_events = JoystickEvents;
  hooks.mouse_events = MouseEvents;
  hooks.end_step_input = EndStepInput;
  return true;
}

void ResetInput() {
  // The mapping is installed by the drawing side and must survive the reset.
  const WindowToRoomMapping mapping = Runtime().mapping;
  Runtime() = InputRuntime();
  Runtime().mapping = mapping;
  Devices() = KeyboardMouseState();
  // Without interactive input NumLock starts off.
  Devices().numlock = platform::HasInteractiveInput() && platform::NumLockOn();
  ClearAllInput();
}

}  // namespace vendrel::runtime
