/*
 * Looks up an object's event by walking its parent chain and runs that event's actions, and builds
 * the readable event names used in error reports. FindEvent searches the object's own chain first.
 * A collision event it does not find is then tried against each ancestor of the other object.
 * PerformObjectEvent and RunMoment both save the shared error context, point it at the code they
 * run, and restore it afterwards, so errors in nested events name the right event.
 * InstallErrorHooks links the error display to these name functions and to the game's abort flag.
 */
#include "interpreter/events.h"

#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"

namespace vendrel::interp {

namespace {

using resources::CObject;

// The parent of [object], or -1 when it has none or it names no object.
int ParentOf(int object) {
  const CObject* definition = resources::Resources().objects.Get(object);
  // An unknown index has no parent, which also ends the chain walks below.
  if (definition == nullptr) return -1;
  const int parent = definition->parent;
  return resources::Resources().objects.Exists(parent) ? parent : -1;
}

// The first object of [object]'s chain (itself, then its ancestors) that
// has the event. Parent chains are walked at most once around, so a loop
// in them cannot hang the lookup.
FoundEvent FindInChain(int object, int type, int number) {
  auto& objects = resources::Resources().objects;
  const int limit = objects.Count();
  int current = object;
  // The count of objects bounds the walk. A cycle such as A→B→A stops after Count()+1 steps
  // instead of looping forever.
  for (int steps = 0; steps <= limit && current >= 0; ++steps) {
    CObject* definition = objects.Get(current);
    if (definition == nullptr) break;
    if (resources::CEvent* event = definition->Event(type, number)) return {event, current};
    // The owner returned is the object in the chain that holds the event, not the one first asked
    // about.
    current = ParentOf(current);
  }
  return {};
}

}  // namespace

FoundEvent FindEvent(int object, int type, int number) {
  FoundEvent found = FindInChain(object, type, number);
  // Only collision events fall back to ancestors of the other object. Every other type, found or
  // not, returns here.
  if (found.event != nullptr || type != resources::kEventCollision) return found;
  auto& objects = resources::Resources().objects;
  // An unknown other object matches nothing, even if one of its ancestors would have.
  if (!objects.Exists(number)) return {};
  const int limit = objects.Count();
  int ancestor = ParentOf(number);
  // For example, take object A with parent B colliding with C, whose parent is D, and only B
  // defines collision with D. The first search (A, then B, for C) misses. This loop then tries A,
  // then B, for D, and returns B's event.
  for (int steps = 0; steps <= limit && ancestor >= 0; ++steps) {
    found = FindInChain(object, type, ancestor);
    if (found.event != nullptr) return found;
    ancestor = ParentOf(ancestor);
  }
  return {};
}

void PerformObjectEvent(runtime::CInstance* self, runtime::CInstance* other, int object, int type,
                        int number) {
  // Once a room change or abort is pending, no further events run.
  if (runtime::RoomChangePending()) return;
  FoundEvent found = FindEvent(object, type, number);
  if (found.event == nullptr) return;
  interp::RunErrorContext& context = interp::ErrorContext();
  const int saved_object = context.object_index;
  const int saved_type = context.event_type;
  const int saved_number = context.event_number;
  // The context names the owner that defined the event. With an inherited event, that is the
  // ancestor, not the instance's own object.
  context.object_index = found.owner;
  context.event_type = type;
  context.event_number = number;
  // Nested events overwrite the context while this runs. Restoring the saved values afterwards
  // lets an error later in this event report it correctly.
  RunActionList(*found.event, self, other);
  context.object_index = saved_object;
  context.event_type = saved_type;
  context.event_number = saved_number;
}

void PerformEvent(runtime::CInstance* instance, runtime::CInstance* other, int type, int number) {
  if (instance == nullptr) return;
  // The instance's own object is where the chain search starts.
  PerformObjectEvent(instance, other, instance->object_index, type, number);
}

void PerformEventAll(int type, int number) {
  runtime::CRunRoom* room = runtime::CurrentRoom();
  if (room == nullptr) return;
  // The count is taken once. Instances activated during the loop are not visited.
  const int count = room->ActiveCount();
  for (int i = 0; i < count; ++i) {
    // The list is read afresh: an activation change may shorten it.
    runtime::CInstance* instance = room->ActiveAt(i);
    // A null entry means the list has shrunk below i, so the rest are skipped.
    if (instance == nullptr) break;
    if (instance->destroyed) continue;
    // The instance is its own other in events sent to all.
    PerformEvent(instance, instance, type, number);
  }
}

void RunMoment(runtime::CInstance* self, runtime::CInstance* other, int time_line, int moment) {
  if (runtime::RoomChangePending()) return;
  resources::CTimeLine* line = resources::Resources().time_lines.Get(time_line);
  // The moment is a position in the time line's list, not its step number. An out-of-range
  // position does nothing.
  if (line == nullptr || moment < 0 || moment >= line->Count()) return;
  resources::RMoment& entry = line->moments[size_t(moment)];
  interp::RunErrorContext& context = interp::ErrorContext();
  const int saved_object = context.object_index;
  const int saved_type = context.event_type;
  const int saved_number = context.event_number;
  // In the context, the object index holds the time line's index and the event number holds the
  // moment's step, marked by kTimeLineEvent.
  context.object_index = time_line;
  context.event_type = interp::kTimeLineEvent;
  context.event_number = entry.step;
  RunActionList(entry.event, self, other);
  context.object_index = saved_object;
  context.event_type = saved_type;
  context.event_number = saved_number;
}

// Display names ------------------------------------------------------------

std::string KeyName(int key) {
  switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  // Digits and capital letters name themselves, so 65 gives "A-key".
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
    return std::string(1, char(key)) + "-key";
  // Keypad digits count up from 96, so 97 gives "Keypad 1". F-keys count up from 112, so 112 gives
  // "F1".
  if (key >= 96 && key <= 105) return "Keypad " + std::to_string(key - 96);
  if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
  return "<unknown>";
}

std::string MouseEventName(int number) {
  static const char* const kNames[] = {
      "Left Button",    "Right Button",    "Middle Button",   "No Button",
      "Left Pressed",   "Right Pressed",   "Middle Pressed",  "Left Released",
      "Right Released", "Middle Released", "Mouse Enter",     "Mouse Leave"};
  if (number >= 0 && number <= 11) return kNames[number];
  static const char* const kDirections[] = {"Left", "Right", "Up", "Down"};
  // Joystick codes leave gaps: 16–19 and 31–34 are directions, 21–28 and 36–43 are buttons
  // numbered from 1. So 23 gives "Joystick 1 Button 3". Numbers in the gaps fall through to
  // "<unknown>".
  if (number >= 16 && number <= 19) return std::string("Joystick 1 ") + kDirections[number - 16];
  if (number >= 21 && number <= 28) return "Joystick 1 Button " + std::to_string(number - 20);
  if (number >= 31 && number <= 34) return std::string("Joystick 2 ") + kDirections[number - 31];
  if (number >= 36 && number <= 43) return "Joystick 2 Button " + std::to_string(number - 35);
  static const char* const kGlobal[] = {
      "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
      "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
      "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
  // The global mouse events take 50–58 in kGlobal's order, so 53 gives "Glob Left Pressed".
  if (number >= 50 && number <= 58) return kGlobal[number - 50];
  if (number == 60) return "Mouse Wheel Up";
  if (number == 61) return "Mouse Wheel Down";
  return "<unknown>";
}

std::string OtherEventName(int number) {
  static const char* const kNames[] = {
      "Outside Room", "Intersect Boundary", "Game Start",    "Game End",
      "Room Start",   "Room End",           "No More Lives", "Animation End",
      "End Of Path",  "No More Health"};
  if (number >= 0 && number <= 9) return kNames[number];
  // User events start at 10, so 12 gives "User Defined 2".
  if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
  return "<unknown>";
}

std::string EventName(int type, int number) {
  switch (type) {
    case resources::kEventCreate: return "Create Event";
    case resources::kEventDestroy: return "Destroy Event";
    case resources::kEventAlarm: return "Alarm Event for alarm " + std::to_string(number);
    case resources::kEventStep: {
      // Step 0 has an empty prefix, giving " Step Event" with a leading space.
      const char* step = number == 0   ? ""
                         : number == 1 ? "Begin"
                         : number == 2 ? "End"
                                       : "<unknown>";
      return std::string(step) + " Step Event";
    }
    case resources::kEventCollision:
      // For collisions the number is the other object's index, shown by name.
      return "Collision Event with object " + resources::Resources().objects.Name(number);
    case resources::kEventKeyboard: return "Keyboard Event for " + KeyName(number) + " Key";
    case resources::kEventMouse: return "Mouse Event for " + MouseEventName(number);
    case resources::kEventOther: return "Other Event: " + OtherEventName(number);
    case resources::kEventDraw: return "Draw Event";
    case resources::kEventKeyPress: return "Key Press Event for " + KeyName(number) + " Key";
    case resources::kEventKeyRelease: return "Key Release Event for " + KeyName(number) + " Key";
    default: return "<Unknown Event>";
  }
}

void InstallErrorHooks() {
  interp::ErrorHooks& hooks = interp::ErrorCallbacks();
  hooks.object_name = [](int index) { return resources::Resources().objects.Name(index); };
  hooks.time_line_name = [](int index) { return resources::Resources().time_lines.Name(index); };
  hooks.event_name = [](int type, int number) { return EventName(type, number); };
  // An abort request only records kAbortGame as the pending room change. Stopping the game is left
  // to whoever reads that field.
  hooks.request_abort = [] { runtime::Game().pending_room_change = runtime::kAbortGame; };
}

}  // namespace vendrel::interp
