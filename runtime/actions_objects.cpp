// The object, sprite and sound actions: creating, changing and destroying
// instances, the instance's sprite and its drawing transform, playing and
// stopping sounds.
#include <string>

#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "interpreter/random.h"
#include "resources/game_resources.h"
#include "runtime/actions_support.h"
#include "runtime/instance.h"
#include "runtime/instance_commands.h"

namespace vendrel::runtime {

namespace {

using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;

// Checks whether an object index exists in the game resources.
bool ObjectExists(int object) { return resources::Resources().objects.Exists(object); }

VENDREL_BUILTIN(ActionCreateObject) {
  const PositionOffset at = RelativeOffset(self);
  // Only the position takes the relative offset; the object index in args[0] is used as given.
  CreateInstance(ArgInt32(args[0]), at.x + ArgReal(args[1]), at.y + ArgReal(args[2]));
}

VENDREL_BUILTIN(ActionCreateObjectMotion) {
  const PositionOffset at = RelativeOffset(self);
  // The position takes the relative offset, and args[3] and args[4] are passed to
  // CreateInstanceWithMotion unchanged.
  CreateInstanceWithMotion(ArgInt32(args[0]), at.x + ArgReal(args[1]), at.y + ArgReal(args[2]),
                           ArgReal(args[3]), ArgReal(args[4]));
}

VENDREL_BUILTIN(ActionCreateObjectRandom) {
  int objects[4];
  bool any = false;
  // The existence check runs up front so that the retry loop below only starts when at least one
  // candidate exists and it is sure to end. When none exist, nothing is created.
  for (int i = 0; i < 4; ++i) {
    objects[i] = ArgInt32(args[i]);
    any = any || ObjectExists(objects[i]);
  }
  if (!any) return;
  int chosen;
  do {
    // Picks one of the four slots at random until it holds an existing object. An object listed
    // twice is twice as likely to be chosen.
    chosen = objects[interp::RandomInteger(4)];
  } while (!ObjectExists(chosen));
  const PositionOffset at = RelativeOffset(self);
  CreateInstance(chosen, at.x + ArgReal(args[4]), at.y + ArgReal(args[5]));
}

VENDREL_BUILTIN(ActionChangeObject) {
  // An args[1] of 1 or more becomes 1.0 and anything less becomes 0.0 in the call to
  // instance_change.
  CallBuiltin(machine, "instance_change", self, other, args[0], ArgInt(args[1]) >= 1 ? 1.0 : 0.0);
}

VENDREL_BUILTIN(ActionKillObject) { DestroyInstance(self); }

VENDREL_BUILTIN(ActionKillPosition) {
  const PositionOffset at = RelativeOffset(self);
  DestroyAtPosition(at.x + ArgReal(args[0]), at.y + ArgReal(args[1]));
}

VENDREL_BUILTIN(ActionSetSprite) {
  CallBuiltin(machine, "instance_sprite", self, other, args[0]);
  const double scale = ArgReal(args[1]);
  // The sprite is changed even without a self. The scale is applied to both axes only when it is
  // above zero, so zero, negative or NaN values keep the current scale.
  if (self == nullptr || !(scale > 0)) return;
  self->SetImageXScale(scale);
  self->SetImageYScale(scale);
}

VENDREL_BUILTIN(ActionSpriteSet) {
  CallBuiltin(machine, "instance_sprite", self, other, args[0]);
  if (self == nullptr) return;
  // A negative frame keeps the current image index, but the speed in args[2] is always set.
  if (ArgReal(args[1]) >= 0) self->image_index = ArgReal(args[1]);
  self->image_speed = ArgReal(args[2]);
}

VENDREL_BUILTIN(ActionSpriteTransform) {
  if (self == nullptr) return;
  const double mirror = ArgReal(args[3]);
  // The mirror code in args[3] gives: 1 mirrors x, 2 mirrors y, 3 mirrors both, and any other
  // value mirrors neither. Mirroring is done by negating that axis' scale.
  const bool flip_x = mirror == 1.0 || mirror == 3.0;
  const bool flip_y = mirror == 2.0 || mirror == 3.0;
  self->SetImageXScale(flip_x ? -ArgReal(args[0]) : ArgReal(args[0]));
  self->SetImageYScale(flip_y ? -ArgReal(args[1]) : ArgReal(args[1]));
  self->SetImageAngle(ArgReal(args[2]));
}

VENDREL_BUILTIN(ActionSpriteColor) {
  if (self == nullptr) return;
  // The blend colour and alpha are stored directly on the instance.
  self->image_blend = ArgInt32(args[0]);
  self->image_alpha = ArgReal(args[1]);
}

bool SoundExists(const interp::RValue& sound) {
  return resources::Resources().sounds.Exists(ArgInt32(sound));
}

VENDREL_BUILTIN(ActionSound) {
  if (!SoundExists(args[0])) {
    interp::ShowRunError("Trying to play non-existing sound.", false);
    return;
  }
  // A true args[1] loops the sound; a false one plays it once.
  CallBuiltin(machine, interp::ArgBool(args[1]) ? "sound_loop" : "sound_play", self, other,
              args[0]);
}

VENDREL_BUILTIN(ActionEndSound) {
  if (!SoundExists(args[0])) {
    interp::ShowRunError("Trying to stop non-existing sound.", false);
    return;
  }
  CallBuiltin(machine, "sound_stop", self, other, args[0]);
}

VENDREL_BUILTIN(ActionIfSound) {
  // A missing sound leaves the result unset and shows no message, unlike playing or stopping one.
  if (SoundExists(args[0])) result = CallBuiltin(machine, "sound_isplaying", self, other, args[0]);
}

// Each row holds the action name, its argument count and its handler.
const code::FunctionTableRow kObjectActions[] = {
    {"action_create_object", 3, ActionCreateObject},
    {"action_create_object_motion", 5, ActionCreateObjectMotion},
    {"action_create_object_random", 6, ActionCreateObjectRandom},
    {"action_change_object", 2, ActionChangeObject},
    {"action_kill_object", 0, ActionKillObject},
    {"action_kill_position", 2, ActionKillPosition},
    {"action_set_sprite", 2, ActionSetSprite},
    {"action_sprite_set", 3, ActionSpriteSet},
    {"action_sprite_transform", 4, ActionSpriteTransform},
    {"action_sprite_color", 2, ActionSpriteColor},
    {"action_sound", 2, ActionSound},
    {"action_end_sound", 1, ActionEndSound},
    {"action_if_sound", 1, ActionIfSound},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const code::FunctionTableRow> ObjectActionRows() { return kObjectActions; }

}  // namespace vendrel::runtime
