/*
 * Runs the game: RunGame starts a game when none is running, then repeats RunIteration until the
 * game stops or is paused. Each iteration runs one step, waits so steps come at the room's speed,
 * presents the frame, and then performs any room change the step asked for. RunStep goes through
 * the step events, time lines, alarms, input hooks, movement, boundary and collision hooks, and
 * returns as soon as a room change is pending. RoomEnd and RoomStart move persistent instances
 * between rooms through GameState::carried, and runtime_rooms keeps persistent rooms between
 * visits. Time is steady_clock time or a virtual counter that Wait advances, and every platform
 * hook is skipped when null.
 */
#include "runtime/game_loop.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <thread>

#include "code/code.h"
#include "code/errors.h"
#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "interpreter/events.h"
#include "interpreter/random.h"
#include "interpreter/run_code.h"
#include "interpreter/vm.h"
#include "resources/game_identity.h"
#include "resources/game_resources.h"
#include "resources/settings.h"
#include "runtime/game_state.h"
#include "runtime/hooks.h"
#include "runtime/object_lists.h"

namespace vendrel::runtime {

namespace {

using resources::kEventOther;
using resources::kEventStep;

// kCR joins the caption and the compiler's message in RunCreationCode. The kOther numbers are
// event numbers passed with kEventOther.
constexpr char kCR = '\r';
constexpr int kOtherGameStart = 2;
constexpr int kOtherGameEnd = 3;
constexpr int kOtherRoomStart = 4;
constexpr int kOtherRoomEnd = 5;
constexpr int kOtherAnimationEnd = 7;
constexpr int kOtherEndOfPath = 8;

// Clock ----------------------------------------------------------------------

struct Clock {
  // base is the steady_clock origin that ClockNow measures from. virtual_now is the microsecond
  // count used in its place when the virtual clock is on.
  std::chrono::steady_clock::time_point base = std::chrono::steady_clock::now();
  int64_t virtual_now = 0;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

void ResetClock() {
  TheClock().base = std::chrono::steady_clock::now();
  TheClock().virtual_now = 0;
}

void ProcessMessages() {
  if (Hooks().process_messages != nullptr) Hooks().process_messages();
}

bool Pending() { return RoomChangePending(); }

// Runs [code_text] compiled as a program for [self] and [other]; a compile
// error is shown (not aborting) as [what] with the compiler's message.
void RunCreationCode(const std::string& code_text, CInstance* self, CInstance* other,
                     const char* what) {
  // On a compile error the message is shown, the errors' pending flag is cleared and nothing runs.
  code::CCode code(code_text, false);
  if (!code.Compile()) {
    interp::ShowError(std::string(what) + kCR + code::Errors().text, false);
    code::Errors().pending = false;
    return;
  }
  interp::RValue result;
  interp::RunCode(self, other, code, result);
}

// The time lines of every instance (step 5).
void RunTimeLines(CRunRoom& room) {
  // The count is taken before the loop and the active count is read again on each pass. The loop
  // therefore visits at most the instances present when it started, and it stops early if the list
  // shrinks.
  const int count = room.ActiveCount();
  for (int i = 0; i < count && i < room.ActiveCount(); ++i) {
    CInstance* instance = room.ActiveAt(i);
    if (instance->destroyed) continue;
    const resources::CTimeLine* line =
        resources::Resources().time_lines.Get(instance->timeline_index);
    if (line == nullptr) continue;
    // This returns the index of the first moment whose step is at least position. With moments at
    // steps 0, 10 and 20, position 9 and speed 2, from is 1 and to is 2 (position 11), so only the
    // moment at step 10 runs. A speed of 0 or below runs nothing.
    auto first_at_or_after = [line](double position) {
      int index = 0;
      while (index < line->Count() && double(line->moments[size_t(index)].step) < position)
        ++index;
      return index;
    };
    // The line index is saved before any moment runs. Each moment in the range runs for the line
    // this step started with, even if moment code changes timeline_index.
    const int time_line = instance->timeline_index;
    const int from = first_at_or_after(instance->timeline_position);
    instance->timeline_position += instance->timeline_speed;
    const int to = first_at_or_after(instance->timeline_position);
    for (int moment = from; moment < to; ++moment)
      interp::RunMoment(instance, instance, time_line, moment);
  }
}

// Counts the alarms down and performs those that reach 0 (step 6).
void RunAlarms(CRunRoom& room) {
  // Only instances of objects listed for this alarm event are counted down. A negative counter is
  // off. A counter of 1 reaches 0 and fires, so an alarm set to n fires n steps later. A counter
  // of 0 becomes -1 without firing.
  for (int alarm = 0; alarm < kAlarmCount; ++alarm) {
    for (size_t k = 0; k < ObjectsWithEvent(resources::kEventAlarm, alarm).size(); ++k) {
      const int object = ObjectsWithEvent(resources::kEventAlarm, alarm)[k];
      const int count = room.ObjectCount(object);
      for (int j = 0; j < count && j < room.ObjectCount(object); ++j) {
        CInstance* instance = room.ObjectAt(object, j);
        if (instance->destroyed) continue;
        int& counter = instance->alarm[size_t(alarm)];
        if (counter < 0) continue;
        counter -= 1;
        if (counter == 0)
          interp::PerformEvent(instance, instance, resources::kEventAlarm, alarm);
      }
    }
  }
}

// Friction, gravity, paths and the move by the speed vector (step 11).
void MoveInstances(CRunRoom& room) {
  const int count = room.ActiveCount();
  for (int i = 0; i < count && i < room.ActiveCount(); ++i) {
    CInstance* instance = room.ActiveAt(i);
    // Friction and gravity come first, then the path hook. When that hook returns true, the
    // end-of-path event runs. The move by hspeed and vspeed comes last. Destroyed instances are
    // not skipped here.
    instance->ApplyFrictionAndGravity();
    if (Hooks().step_path != nullptr && Hooks().step_path(instance))
      interp::PerformEvent(instance, instance, kEventOther, kOtherEndOfPath);
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
  }
}

void AdvanceAnimation(CRunRoom& room) {
  const int count = room.ActiveCount();
  for (int i = 0; i < count && i < room.ActiveCount(); ++i) {
    CInstance* instance = room.ActiveAt(i);
    instance->image_index += instance->image_speed;
    // The index wraps by subtracting the image count once. With 4 images, 3.6 plus a speed of 0.5
    // gives 4.1, and floor 4 >= 4, so the index becomes 0.1 and the animation-end event runs.
    const int images = instance->ImageNumber();
    if (std::floor(instance->image_index) >= double(images)) {
      instance->image_index -= double(images);
      // A destroyed instance is animated but never receives an event.
      if (!instance->destroyed)
        interp::PerformEvent(instance, instance, kEventOther, kOtherAnimationEnd);
    }
  }
}

void ScrollBackgrounds(CRunRoom& room) {
  // The layers moved are the running room's copy, not the room resource.
  for (resources::CBack& layer : room.data.backgrounds) {
    layer.x += layer.horizontal_speed;
    layer.y += layer.vertical_speed;
  }
}

// The function keys the runner handles itself, each when the game's
// settings allow it; only the first match counts.
void HandleSpecialKeys() {
  const resources::GameSettings& settings = resources::Settings();
  InputState& input = Input();
  const int key = input.keyboard_lastkey;
  RuntimeHooks& hooks = Hooks();
  // Each branch sets keyboard_lastkey to 0 so the same key is not handled again. The save file
  // name comes from the game id; for example, id 42 gives "_save42.sav".
  if (settings.KeyGameInfo && key == 112) {
    input.keyboard_lastkey = 0;
    if (hooks.show_game_information != nullptr) hooks.show_game_information();
    if (hooks.clear_input != nullptr) hooks.clear_input();
  } else if (settings.KeyEndGame && key == 27) {
    input.keyboard_lastkey = 0;
    Game().pending_room_change = kEndGame;
  } else if (settings.KeyFullScreen && key == 115) {
    input.keyboard_lastkey = 0;
    if (hooks.toggle_full_screen != nullptr) hooks.toggle_full_screen();
  } else if (settings.KeySaveLoad && (key == 116 || key == 117)) {
    input.keyboard_lastkey = 0;
    const std::string file = "_save" + std::to_string(resources::Identity().GameId) + ".sav";
    if (key == 116 && hooks.save_game != nullptr) hooks.save_game(file);
    if (key == 117 && hooks.load_game != nullptr) hooks.load_game(file);
  }
}

void CallHook(void (*hook)()) {
  if (hook != nullptr) hook();
}

void DrawAndPresent() {
  GameState& game = Game();
  CallHook(Hooks().draw_frame);
  if (Hooks().present_frame != nullptr) Hooks().present_frame(game.transition_kind);
  // The transition kind is reset after presenting, so each transition is shown once.
  game.transition_kind = 0;
}

}  // namespace

LoopOptions& LoopSettings() {
  static LoopOptions options;
  return options;
}

int64_t ClockNow() {
  // The result is in microseconds since ResetClock, or the virtual counter.
  if (LoopSettings().virtual_clock) return TheClock().virtual_now;
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               TheClock().base)
      .count();
}

void Wait(int64_t microseconds) {
  if (microseconds <= 0) return;
  if (LoopSettings().virtual_clock) {
    TheClock().virtual_now += microseconds;
    ProcessMessages();
    return;
  }
  // For 16666 µs, the call sleeps (16666 - 1000) / 1000 = 15 ms, then polls messages with 100 µs
  // sleeps while more than 200 µs remain. The loop also stops if the clock reads earlier than
  // start.
  const int64_t start = ClockNow();
  const int64_t end = start + microseconds;
  // Block for all but the last millisecond, then poll so that the next step
  // starts on time without burning a core for the whole interval.
  if (microseconds >= 2000)
    std::this_thread::sleep_for(std::chrono::milliseconds((microseconds - 1000) / 1000));
  for (;;) {
    ProcessMessages();
    const int64_t now = ClockNow();
    if (now >= end || now < start) break;
    if (end - now > 200) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void DispatchEvent(int type, int number) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  // ObjectsWithEvent and the object counts are read again on every pass, so event code that
  // changes the lists or instances does not run past their current ends. Destroyed instances are
  // skipped.
  for (size_t k = 0; k < ObjectsWithEvent(type, number).size(); ++k) {
    const int object = ObjectsWithEvent(type, number)[k];
    const int count = room->ObjectCount(object);
    for (int j = 0; j < count && j < room->ObjectCount(object); ++j) {
      CInstance* instance = room->ObjectAt(object, j);
      if (!instance->destroyed) interp::PerformEvent(instance, instance, type, number);
    }
  }
}

void RunStep() {
  RuntimeHooks& hooks = Hooks();
  // When the window is inactive and this setting is on, the whole step is skipped, including the
  // special keys.
  if (resources::Settings().FreezeOnLoseFocus && hooks.window_active != nullptr &&
      !hooks.window_active())
    return;
  HandleSpecialKeys();
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  // The previous position and path position are recorded before any event of the step can move the
  // instance.
  for (int i = 0; i < room->ActiveCount(); ++i) {
    CInstance* instance = room->ActiveAt(i);
    instance->xprevious = instance->x;
    instance->yprevious = instance->y;
    instance->path_positionprevious = instance->path_position;
  }
  // The step events run as number 1 first, number 0 after the input hooks, and number 2 after
  // collisions. Each Pending check ends the step once a room change is requested, so later phases
  // and the step counter do not run in the old room.
  DispatchEvent(kEventStep, 1);
  if (Pending()) return;
  RunTimeLines(*room);
  if (Pending()) return;
  RunAlarms(*room);
  if (Pending()) return;
  CallHook(hooks.keyboard_events);
  if (Pending()) return;
  CallHook(hooks.joystick_events);
  if (Pending()) return;
  CallHook(hooks.mouse_events);
  if (Pending()) return;
  DispatchEvent(kEventStep, 0);
  if (Pending()) return;
  // No pending check separates movement from the boundary hook, so every instance moves before the
  // step can end.
  MoveInstances(*room);
  CallHook(hooks.boundary_events);
  if (Pending()) return;
  CallHook(hooks.collision_events);
  if (Pending()) return;
  DispatchEvent(kEventStep, 2);
  if (Pending()) return;
  CallHook(hooks.particles_step);
  // Sweep runs after every event of the step and before drawing.
  room->Sweep();
  if (Game().automatic_draw) CallHook(hooks.draw_frame);
  ScrollBackgrounds(*room);
  AdvanceAnimation(*room);
  Game().step_counter += 1;
  CallHook(hooks.refresh_debug_window);
  CallHook(hooks.end_step_input);
}

void RoomEnd(bool game_end) {
  GameState& game = Game();
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  room->Sweep();
  // The pending change is saved and cleared while the room-end and game-end events run, then put
  // back. The change that caused the room to end therefore survives those events.
  const int remembered = game.pending_room_change;
  game.pending_room_change = kNoRoomChange;
  interp::PerformEventAll(kEventOther, kOtherRoomEnd);
  if (game_end) interp::PerformEventAll(kEventOther, kOtherGameEnd);
  game.pending_room_change = remembered;
  game.carried.clear();
  // Each persistent, non-destroyed instance is copied into carried and marked destroyed in the
  // room it leaves.
  for (int i = 0; i < room->ActiveCount(); ++i) {
    CInstance* instance = room->ActiveAt(i);
    if (!instance->persistent || instance->destroyed) continue;
    auto copy = std::make_unique<CInstance>(instance->id, instance->object_index, instance->x,
                                            instance->y);
    copy->CopyFrom(*instance);
    game.carried.push_back(std::move(copy));
    instance->destroyed = true;
  }
  // A room that is not persistent loses its running copy, so its next visit builds the room again
  // from the resource.
  if (!room->data.persistent) game.runtime_rooms[size_t(game.room)].reset();
}

void RoomStart(int room_index, bool game_start) {
  GameState& game = Game();
  RuntimeHooks& hooks = Hooks();
  game.pending_room_change = kNoRoomChange;
  CallHook(hooks.clear_input);
  CallHook(hooks.clear_effect_particles);
  // A negative index returns after input and effect particles are cleared, without changing
  // game.room.
  if (room_index < 0) return;
  if (int(game.runtime_rooms.size()) < room_index + 1)
    game.runtime_rooms.resize(size_t(room_index) + 1);
  game.room = room_index;
  std::unique_ptr<CRunRoom>& slot = game.runtime_rooms[size_t(room_index)];
  const bool is_new = slot == nullptr;
  if (is_new) {
    slot = CRunRoom::FromResource(room_index);
    // When FromResource finds no room, the error is shown and kAbortGame is set, so
    // PerformPendingRoomChange stops the game.
    if (slot == nullptr) {
      interp::ShowRunError("Unexisting room number: " + std::to_string(room_index), true);
      game.pending_room_change = kAbortGame;
      return;
    }
  }
  CRunRoom& room = *slot;
  CallHook(hooks.adapt_window_to_room);

  // count_before limits creation code and the create event to instances that were in the room
  // before the carried ones were placed.
  const int count_before = room.ActiveCount();
  for (std::unique_ptr<CInstance>& carried : game.carried) {
    // A room instance with a carried instance's id is marked destroyed, so the carried copy
    // replaces it. CopyFrom overwrites the id, so the new id is restored first, and then ChangeId
    // gives the placed instance the carried id.
    for (int i = 0; i < room.ActiveCount(); ++i)
      if (room.ActiveAt(i)->id == carried->id) room.ActiveAt(i)->destroyed = true;
    CInstance* placed = room.CreateInstance(carried->object_index, carried->x, carried->y);
    const int new_id = placed->id;
    placed->CopyFrom(*carried);
    placed->id = new_id;
    room.ChangeId(placed, carried->id);
  }
  game.carried.clear();

  // Creation code and create events run only when the room was just built. A persistent room that
  // is visited again skips them.
  if (is_new) {
    for (int i = 0; i < count_before && i < room.ActiveCount(); ++i) {
      CInstance* instance = room.ActiveAt(i);
      if (instance->destroyed) continue;
      if (!instance->creation_code.empty())
        RunCreationCode(instance->creation_code, instance, instance,
                        "COMPILATION ERROR in initialization code for instance");
      interp::PerformEvent(instance, instance, resources::kEventCreate, 0);
    }
  }
  // The order is: instance creation code and create events, game start, room creation code, room
  // start, then the frame. The room code runs for a temporary instance with id 0.
  if (game_start) interp::PerformEventAll(kEventOther, kOtherGameStart);
  if (is_new && !room.data.creation_code.empty()) {
    CInstance temporary(0, 0, 0.0, 0.0);
    RunCreationCode(room.data.creation_code, &temporary, &temporary,
                    "COMPILATION ERROR in room script");
  }
  interp::PerformEventAll(kEventOther, kOtherRoomStart);
  if (!Pending() && game.automatic_draw) DrawAndPresent();
  CallHook(hooks.show_game_window);
}

void GoToRoom(int room_index) {
  RoomEnd(false);
  RoomStart(room_index, false);
}

void StartGame() {
  GameState& game = Game();
  // Everything is reset before the library code runs. runtime_rooms then holds one empty slot per
  // room resource.
  RebuildObjectLists();
  interp::TheVm().globals.Clear();
  game.score = 0;
  game.lives = -1;
  game.cursor_sprite = -1;
  game.step_counter = 0;
  game.transition_kind = 0;
  game.running = true;
  game.paused = false;
  game.pending_room_change = kNoRoomChange;
  interp::RandomizeForGameStart();
  interp::RunLibraryCode();
  if (Hooks().set_cursor_visible != nullptr)
    Hooks().set_cursor_visible(resources::Settings().ShowCursor);
  game.runtime_rooms.clear();
  game.runtime_rooms.resize(size_t(resources::Resources().rooms.Count()));
  game.carried.clear();
  game.room = -1;
  // An error in the library code that aborts the game ends it before the
  // first room.
  if (game.pending_room_change == kAbortGame) return;
  // The first room is the first entry of the room order.
  RoomStart(resources::Resources().room_order.First(), true);
}

void EndGame() {
  GameState& game = Game();
  RoomEnd(true);
  game.runtime_rooms.clear();
  game.carried.clear();
  CallHook(Hooks().destroy_particle_systems);
  // The particle actions' system is gone with the others.
  game.action_particles = ActionParticles();
  if (Hooks().set_cursor_visible != nullptr) Hooks().set_cursor_visible(true);
}

void PerformPendingRoomChange() {
  GameState& game = Game();
  // kEndGame and kAbortGame stop the loop. A load clears the pending change before calling its
  // hook. A restart ends the game and starts it again. Values of 0 or more are room indices, and
  // any other value is simply cleared.
  const int change = game.pending_room_change;
  if (change == kNoRoomChange) return;
  if (change == kEndGame || change == kAbortGame) {
    game.running = false;
  } else if (change == kLoadGame) {
    game.pending_room_change = kNoRoomChange;
    CallHook(Hooks().clear_input);
    if (Hooks().load_game != nullptr) Hooks().load_game(game.pending_load_file);
  } else if (change == kRestartGame) {
    EndGame();
    StartGame();
  } else if (change >= 0) {
    GoToRoom(change);
  } else {
    game.pending_room_change = kNoRoomChange;
  }
}

namespace {

// The loop's schedule: when the last step was due, the second being
// counted for fps, and the steps counted in it.
struct Schedule {
  // These times are in ClockNow's microseconds.
  int64_t reference = 0;
  int64_t second_mark = 0;
  int counter = 0;
};

Schedule& TheSchedule() {
  static Schedule schedule;
  return schedule;
}

// One iteration of the loop: step, wait, frame, room change, messages.
void RunIteration() {
  GameState& game = Game();
  Schedule& schedule = TheSchedule();
  try {
    const LoopOptions& options = LoopSettings();
    // A negative max_steps means no limit. When the limit is reached, kEndGame is set unless an
    // abort is already pending, so RunGame still reports the abort.
    if (options.max_steps >= 0 && game.steps_run >= options.max_steps) {
      // The step limit ends the game the way game_end does.
      if (game.pending_room_change != kAbortGame) game.pending_room_change = kEndGame;
      PerformPendingRoomChange();
      return;
    }
    CallHook(Hooks().network_step);
    RunStep();
    game.steps_run += 1;
    const int64_t t = ClockNow();
    // If the clock reads earlier than reference, reference is pulled back so the wait below is not
    // lengthened.
    if (t < schedule.reference) schedule.reference = t;
    CRunRoom* room = CurrentRoom();
    // The speed is raised to at least 1 so per_step never divides by zero. With no room, a speed
    // of 30 is used.
    if (room != nullptr && room->data.speed < 1) room->data.speed = 1;
    const int room_speed = room != nullptr ? room->data.speed : 30;
    if (Hooks().sound_step != nullptr) Hooks().sound_step(room_speed);
    // At speed 30, per_step is 33333. If the step ended 10000 µs after reference, w is 23333. w is
    // kept between 0 and 1 s, and reference becomes t + w. A late step waits 0, and the lost time
    // is not made up later.
    const int64_t per_step = 1000000 / room_speed;
    const int64_t w =
        std::min<int64_t>(std::max<int64_t>(per_step - (t - schedule.reference), 0), 1000000);
    Wait(w);
    schedule.reference = t + w;
    if (schedule.reference < schedule.second_mark) schedule.second_mark = schedule.reference;
    // fps becomes the step count of the previous second once reference enters a later whole second
    // than second_mark.
    if (schedule.reference / 1000000 > schedule.second_mark / 1000000) {
      game.fps = schedule.counter;
      schedule.counter = 0;
      schedule.second_mark = schedule.reference;
    }
    schedule.counter += 1;
    // The frame is presented only when no room change is pending.
    if (!Pending() && game.automatic_draw) {
      if (Hooks().present_frame != nullptr) Hooks().present_frame(game.transition_kind);
      game.transition_kind = 0;
    }
    PerformPendingRoomChange();
    ProcessMessages();
  } catch (const std::exception&) {
    // A failure inside one iteration ends that iteration; the game goes on.
  }
}

}  // namespace

bool RunGame() {
  GameState& game = Game();
  // A game is started only when none is running. Resuming after a pause keeps the step count and
  // the clock.
  if (!game.running) {
    game.steps_run = 0;
    ResetClock();
    StartGame();
  }
  game.paused = false;
  PerformPendingRoomChange();
  Schedule& schedule = TheSchedule();
  // The schedule restarts from now, so the first step does not wait to make up for time spent
  // paused or stopped.
  schedule.second_mark = schedule.reference = ClockNow();
  schedule.counter = 0;
  game.fps = 0;
  ProcessMessages();
  while (game.running && !game.paused) RunIteration();
  // The abort flag is read before EndGame runs.
  const bool aborted = game.pending_room_change == kAbortGame;
  if (!game.running) EndGame();
  return aborted;
}

void PauseGame() { Game().paused = true; }

void SingleStep() {
  GameState& game = Game();
  // A single step runs only while the game is running and paused.
  if (!game.running || !game.paused) return;
  RunIteration();
  if (!game.running) EndGame();
}

void StopGame() {
  GameState& game = Game();
  // A running game that is not paused leaves RunGame's loop once running is false, and RunGame
  // then calls EndGame itself. So EndGame is called here only for a paused game.
  if (game.paused && game.running) EndGame();
  game.running = false;
  game.paused = false;
}

}  // namespace vendrel::runtime
