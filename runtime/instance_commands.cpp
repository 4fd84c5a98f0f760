/*
 * Carries out game code's instance and room commands: creating, copying, changing and destroying
 * instances, finding and counting them, deactivating and activating them by object, id or region,
 * and requesting room changes. Every instance command works on CurrentRoom and does nothing, or
 * returns kNoone or 0, when there is none. Destroying only sets the destroyed flag after the
 * destroy event, and Live hides such instances from every later search and count. Activation
 * commands likewise only set or clear the deactivated flag, then hand the result to the room in
 * one ApplyActivation call. Room commands record a pending room change, or kAbortGame on an error.
 */
#include "runtime/instance_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/value.h"
#include "interpreter/error_display.h"
#include "interpreter/events.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"
#include "runtime/hooks.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

namespace {

// The special object arguments of the commands below; any other negative value matches no
// instance.
constexpr int kAll = -3;
constexpr int kSelf = -1;
constexpr int kOther = -2;

// Instances flagged destroyed count as absent for every search, count and point test here.
bool Live(const CInstance* instance) { return instance != nullptr && !instance->destroyed; }

bool ObjectExists(int object) { return resources::Resources().objects.Exists(object); }

// The active instances as they are now, for commands that must not visit
// instances their own events create.
std::vector<CInstance*> ActiveSnapshot() {
  std::vector<CInstance*> list;
  if (CRunRoom* room = CurrentRoom())
    for (int i = 0; i < room->ActiveCount(); ++i) list.push_back(room->ActiveAt(i));
  return list;
}

bool PointTest(CInstance* instance, double x, double y) {
  if (!Live(instance)) return false;
  // The point is rounded with interp::RoundHalfEven for the bounding-box test, whose edges are
  // inclusive; only precise instances go on to the point_test hook, which gets the unrounded
  // point, and without a hook the box result stands.
  const int64_t px = interp::RoundHalfEven(x);
  const int64_t py = interp::RoundHalfEven(y);
  if (px < instance->bbox_left || px > instance->bbox_right || py < instance->bbox_top ||
      py > instance->bbox_bottom)
    return false;
  if (!instance->precise || Hooks().point_test == nullptr) return true;
  return Hooks().point_test(instance, x, y);
}

// The activation commands only flip flags; this single call lets the room act on all of them at
// once.
void ApplyActivation() {
  if (CRunRoom* room = CurrentRoom()) room->ApplyActivation();
}

bool Overlaps(const CInstance& instance, double left, double top, double width, double height) {
  // Edges are inclusive: an instance with bbox_left 110 overlaps a region with left 50 and width
  // 60, since 110 <= 50 + 60.
  return instance.bbox_right >= left && instance.bbox_left <= left + width &&
         instance.bbox_bottom >= top && instance.bbox_top <= top + height;
}

void FatalRoomError(const std::string& message) {
  // Shows the error, then queues kAbortGame in place of any room already requested.
  interp::ShowRunError(message, true);
  Game().pending_room_change = kAbortGame;
}

}  // namespace

bool IsObjectOrDescendant(int object, int ancestor) {
  const auto& objects = resources::Resources().objects;
  int current = object;
  // Walks from [object] up its parent chain. The bound of Count()+1 steps ends the walk even if
  // parents loop, and a negative parent or a missing definition ends it with false. Example:
  // object 5 with parent 2, whose parent is -1, gives true for ancestor 2 and false for ancestor
  // 7.
  for (int steps = 0; steps <= objects.Count() && current >= 0; ++steps) {
    if (current == ancestor) return true;
    const resources::CObject* definition = objects.Get(current);
    if (definition == nullptr) return false;
    current = definition->parent;
  }
  return false;
}

namespace {

// Creates an instance of [object] at (x, y), lets [prepare] set it up, then
// performs its create event.
template <typename Prepare>
int CreatePrepared(int object, double x, double y, Prepare prepare) {
  // An unknown object reports a run error and yields kNoone before anything is created.
  if (!ObjectExists(object)) {
    interp::ShowRunError("Creating instance for non-existing object: " + std::to_string(object),
                       false);
    return kNoone;
  }
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return kNoone;
  CInstance* instance = room->CreateInstance(object, x, y);
  // The id is read before [prepare] and the create event run game code, so it is still returned if
  // that code destroys or changes the instance.
  const int id = instance->id;
  prepare(*instance);
  // [prepare] runs first, so the create event already sees the speed and direction that
  // CreateInstanceWithMotion sets.
  interp::PerformEvent(instance, instance, resources::kEventCreate, 0);
  return id;
}

}  // namespace

int CreateInstance(int object, double x, double y) {
  return CreatePrepared(object, x, y, [](CInstance&) {});
}

int CreateInstanceWithMotion(int object, double x, double y, double speed, double direction) {
  return CreatePrepared(object, x, y, [&](CInstance& instance) {
    instance.SetSpeed(speed);
    instance.SetDirection(direction);
  });
}

int CopyInstance(CInstance* caller, bool perform_event) {
  CRunRoom* room = CurrentRoom();
  if (caller == nullptr || room == nullptr) return kNoone;
  CInstance* copy = room->CreateInstance(caller->object_index, caller->x, caller->y);
  const int id = copy->id;
  copy->CopyFrom(*caller);
  copy->id = id;  // CopyFrom took the caller's id
  // Without [perform_event], the copy holds the caller's state but its create event never runs.
  if (perform_event) interp::PerformEvent(copy, copy, resources::kEventCreate, 0);
  return id;
}

void ChangeInstance(CInstance* caller, int object, bool perform_events) {
  if (!ObjectExists(object)) {
    interp::ShowRunError("Asking to change into non-existing object: " + std::to_string(object),
                       false);
    return;
  }
  CRunRoom* room = CurrentRoom();
  if (caller == nullptr || room == nullptr) return;
  // The old instance's destroy event runs while it is still live. The replacement is then built
  // from its state, handed with the old id to room->ChangeId and switched to the new object. Only
  // then is the old one flagged destroyed and the new one's create event run.
  if (perform_events) interp::PerformEvent(caller, caller, resources::kEventDestroy, 0);
  CInstance* replacement = room->CreateInstance(object, caller->x, caller->y);
  const int new_id = replacement->id;
  replacement->CopyFrom(*caller);
  replacement->id = new_id;
  room->ChangeId(replacement, caller->id);
  // SetObject comes after CopyFrom, so the object given here stays whatever CopyFrom copied.
  replacement->SetObject(object);
  caller->destroyed = true;
  if (perform_events)
    interp::PerformEvent(replacement, replacement, resources::kEventCreate, 0);
}

void DestroyInstance(CInstance* instance) {
  if (instance == nullptr) return;
  // The destroy event runs before the flag is set, so its code still sees the instance as live.
  interp::PerformEvent(instance, instance, resources::kEventDestroy, 0);
  instance->destroyed = true;
}

void DestroyAtPosition(double x, double y) {
  // Iterates a snapshot, so instances created by destroy events are never tested.
  for (CInstance* instance : ActiveSnapshot())
    if (PointTest(instance, x, y)) DestroyInstance(instance);
}

void ChangeAtPosition(double x, double y, int object, bool perform_events) {
  // Checked once up front, so an unknown object is reported once whether no instance or many lie
  // at the point.
  if (!ObjectExists(object)) {
    interp::ShowRunError("Asking to change into non-existing object: " + std::to_string(object),
                       false);
    return;
  }
  for (CInstance* instance : ActiveSnapshot())
    if (PointTest(instance, x, y)) ChangeInstance(instance, object, perform_events);
}

int FindInstance(int object, int n) {
  CRunRoom* room = CurrentRoom();
  // [n] counts from zero among live instances only; a negative [n] finds nothing.
  if (room == nullptr || n < 0) return kNoone;
  if (object == kAll) {
    for (int i = 0; i < room->ActiveCount(); ++i) {
      CInstance* instance = room->ActiveAt(i);
      // Because of the short-circuit, n goes down only for live instances: with A, a destroyed B
      // and then C, n = 1 returns C.
      if (Live(instance) && n-- == 0) return instance->id;
    }
    return kNoone;
  }
  // Values from kFirstInstanceId on are instance ids, and an id can only be the match for n = 0.
  if (object >= kFirstInstanceId) {
    CInstance* instance = room->Find(object);
    return n == 0 && Live(instance) ? instance->id : kNoone;
  }
  if (object < 0) return kNoone;
  for (int i = 0; i < room->FamilyCount(object); ++i) {
    CInstance* instance = room->FamilyAt(object, i);
    if (Live(instance) && n-- == 0) return instance->id;
  }
  return kNoone;
}

int InstanceNumber(CInstance* self, CInstance* other, int object) {
  // self and other count as one instance when live, whatever their object.
  if (object == kSelf) return Live(self) ? 1 : 0;
  if (object == kOther) return Live(other) ? 1 : 0;
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return 0;
  int count = 0;
  if (object == kAll) {
    for (int i = 0; i < room->ActiveCount(); ++i) count += Live(room->ActiveAt(i)) ? 1 : 0;
    return count;
  }
  if (object >= kFirstInstanceId) return Live(room->Find(object)) ? 1 : 0;
  if (object < 0) return 0;
  for (int i = 0; i < room->FamilyCount(object); ++i)
    count += Live(room->FamilyAt(object, i)) ? 1 : 0;
  return count;
}

bool InstanceExists(CInstance* self, CInstance* other, int object) {
  return InstanceNumber(self, other, object) > 0;
}

void DeactivateAll(CInstance* caller, bool not_me) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  // Every active instance is flagged, then the caller is unflagged before ApplyActivation, so with
  // [not_me] it stays active.
  for (int i = 0; i < room->ActiveCount(); ++i) room->ActiveAt(i)->deactivated = true;
  if (not_me && caller != nullptr) caller->deactivated = false;
  ApplyActivation();
}

void DeactivateObject(CInstance* self, CInstance* other, int object) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  if (object == kSelf) {
    if (self != nullptr) self->deactivated = true;
  } else if (object == kOther) {
    if (other != nullptr) other->deactivated = true;
  } else if (object == kAll) {
    for (int i = 0; i < room->ActiveCount(); ++i) room->ActiveAt(i)->deactivated = true;
  } else if (object >= kFirstInstanceId) {
    for (int i = 0; i < room->ActiveCount(); ++i)
      if (room->ActiveAt(i)->id == object) room->ActiveAt(i)->deactivated = true;
  } else if (object >= 0) {
    for (int i = 0; i < room->FamilyCount(object); ++i)
      room->FamilyAt(object, i)->deactivated = true;
  }
  ApplyActivation();
}

void DeactivateRegion(CInstance* caller, double left, double top, double width, double height,
                      bool inside, bool not_me) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  for (int i = 0; i < room->ActiveCount(); ++i) {
    CInstance* instance = room->ActiveAt(i);
    // With [inside] true, the instances overlapping the region are deactivated; with false, those
    // lying wholly outside it are.
    if (Overlaps(*instance, left, top, width, height) == inside) instance->deactivated = true;
  }
  if (not_me && caller != nullptr) caller->deactivated = false;
  ApplyActivation();
}

void ActivateAll() {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  for (int i = 0; i < room->InactiveCount(); ++i) room->InactiveAt(i)->deactivated = false;
  ApplyActivation();
}

void ActivateObject(CInstance* self, CInstance* other, int object) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  if (object == kSelf) {
    if (self != nullptr) self->deactivated = false;
  } else if (object == kOther) {
    if (other != nullptr) other->deactivated = false;
  } else {
    // Matches the inactive instances by id, or by the object and its descendants through
    // IsObjectOrDescendant; kAll clears every inactive instance.
    for (int i = 0; i < room->InactiveCount(); ++i) {
      CInstance* instance = room->InactiveAt(i);
      if (object == kAll || (object >= kFirstInstanceId && instance->id == object) ||
          (object >= 0 && object < kFirstInstanceId &&
           IsObjectOrDescendant(instance->object_index, object)))
        instance->deactivated = false;
    }
  }
  ApplyActivation();
}

void ActivateRegion(double left, double top, double width, double height, bool inside) {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  for (int i = 0; i < room->InactiveCount(); ++i) {
    CInstance* instance = room->InactiveAt(i);
    if (Overlaps(*instance, left, top, width, height) == inside) instance->deactivated = false;
  }
  ApplyActivation();
}

void RequestRoom(int room) {
  // An unknown room shows an error and queues kAbortGame; a valid room is only recorded in
  // pending_room_change, and nothing changes here.
  if (!resources::Resources().rooms.Exists(room)) {
    FatalRoomError("Unexisting room number: " + std::to_string(room));
    return;
  }
  Game().pending_room_change = room;
}

void RequestPreviousRoom() {
  const resources::RoomOrder& order = resources::Resources().room_order;
  // Asking for the previous room at the first room is treated as an error; otherwise the previous
  // room still goes through RequestRoom's existence check.
  if (Game().room == order.First()) {
    FatalRoomError("Moving to previous room before the first room.");
    return;
  }
  RequestRoom(order.Previous(Game().room));
}

void RequestNextRoom() {
  const resources::RoomOrder& order = resources::Resources().room_order;
  if (Game().room == order.Last()) {
    FatalRoomError("Moving to next room after the last room.");
    return;
  }
  RequestRoom(order.Next(Game().room));
}

int PreviousRoom(int room) {
  const resources::RoomOrder& order = resources::Resources().room_order;
  // Unlike the Request commands, these report no error: an unknown room or the end of the order
  // gives -1.
  if (!resources::Resources().rooms.Exists(room) || room == order.First()) return -1;
  return order.Previous(room);
}

int NextRoom(int room) {
  const resources::RoomOrder& order = resources::Resources().room_order;
  if (!resources::Resources().rooms.Exists(room) || room == order.Last()) return -1;
  return order.Next(room);
}

}  // namespace vendrel::runtime
