// The motion actions: moving in a direction from the direction pad, setting
// speeds, gravity and friction, moving to points, random and snapped moves,
// wrapping, contact and bouncing, paths and the motion-planning steps.
#include <string>

#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "interpreter/random.h"
#include "resources/game_resources.h"
#include "runtime/actions_support.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"
#include "runtime/motion.h"

namespace vendrel::runtime {

namespace {

using interp::ArgBool;
using interp::ArgInt;
using interp::ArgReal;
using interp::ArgString;

// The direction of each character of the direction pad, laid out like a
// numeric keypad from the bottom row up; the centre stops.
constexpr double kPadDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
// Index of the centre character in the 9-character pad. Choosing it stops the instance instead of
// setting a direction.
constexpr int kPadCentre = 4;

VENDREL_BUILTIN(ActionMove) {
  if (self == nullptr) return;
  const std::string& pad = ArgString(args[0]);
  // The pad must be exactly 9 characters. A pad with no '1' does nothing at all, not even change
  // the speed.
  if (pad.size() != 9) {
    interp::ShowRunError("Wrong argument to action_move().", false);
    return;
  }
  if (pad.find('1') == std::string::npos) return;
  // The speed is set before the direction is chosen, so a chosen centre then overrides it with
  // zero.
  self->SetSpeed(RelativeValue(ArgReal(args[1]), self->speed));
  int chosen;
  do {
    chosen = int(interp::RandomInteger(9));
  } while (pad[size_t(chosen)] != '1');
  if (chosen == kPadCentre) {
    self->SetDirection(0.0);
    self->SetSpeed(0.0);
  } else {
    self->SetDirection(kPadDirections[chosen]);
  }
}

VENDREL_BUILTIN(ActionSetMotion) {
  if (self == nullptr) return;
  if (interp::ActionRelative()) {
    // In relative mode, args[0] and args[1] are added as a motion vector to the current motion
    // rather than replacing it.
    self->AddMotion(ArgReal(args[0]), ArgReal(args[1]));
  } else {
    // The direction is set before the speed.
    self->SetDirection(ArgReal(args[0]));
    self->SetSpeed(ArgReal(args[1]));
  }
}

VENDREL_BUILTIN(ActionSetHSpeed) {
  if (self != nullptr) self->SetHSpeed(RelativeValue(ArgReal(args[0]), self->hspeed));
}

VENDREL_BUILTIN(ActionSetVSpeed) {
  if (self != nullptr) self->SetVSpeed(RelativeValue(ArgReal(args[0]), self->vspeed));
}

VENDREL_BUILTIN(ActionSetGravity) {
  if (self == nullptr) return;
  // Direction and strength are each made relative on their own, so in relative mode both are added
  // to their current values.
  self->gravity_direction = RelativeValue(ArgReal(args[0]), self->gravity_direction);
  self->gravity = RelativeValue(ArgReal(args[1]), self->gravity);
}

VENDREL_BUILTIN(ActionSetFriction) {
  if (self != nullptr) self->friction = RelativeValue(ArgReal(args[0]), self->friction);
}

VENDREL_BUILTIN(ActionMovePoint) {
  if (self == nullptr) return;
  const PositionOffset at = RelativeOffset(self);
  // The target point takes the relative offset, and args[2] is passed to MoveTowardsPoint
  // unchanged.
  MoveTowardsPoint(*self, at.x + ArgReal(args[0]), at.y + ArgReal(args[1]), ArgReal(args[2]));
}

VENDREL_BUILTIN(ActionMoveTo) {
  if (self == nullptr) return;
  const PositionOffset at = RelativeOffset(self);
  self->SetPosition(at.x + ArgReal(args[0]), at.y + ArgReal(args[1]));
}

VENDREL_BUILTIN(ActionMoveStart) {
  // Moves back to the position the instance started at.
  if (self != nullptr) self->SetPosition(self->xstart, self->ystart);
}

VENDREL_BUILTIN(ActionMoveRandom) {
  if (self != nullptr) MoveRandom(*self, ArgReal(args[0]), ArgReal(args[1]));
}

VENDREL_BUILTIN(ActionSnap) {
  if (self != nullptr) MoveSnap(*self, ArgReal(args[0]), ArgReal(args[1]));
}

// Moves an instance that left the room by the side it is heading to over to
// the opposite side, its sprite's scaled size beyond the edge.
VENDREL_BUILTIN(ActionWrap) {
  if (self == nullptr) return;
  const int64_t direction = ArgInt(args[0]);
  const CRunRoom* room = CurrentRoom();
  // Without a current room the room size counts as zero.
  const double room_width = room != nullptr ? room->data.width : 0.0;
  const double room_height = room != nullptr ? room->data.height : 0.0;
  double width = 0.0, height = 0.0;
  // The margin is the sprite's size times the image scale. With no sprite the margin is zero.
  if (const resources::CSprite* sprite = resources::Resources().sprites.Get(self->sprite_index)) {
    width = sprite->width * self->image_xscale;
    height = sprite->height * self->image_yscale;
  }
  // args[0] selects the axis: 0 horizontal, 1 vertical, 2 both. An instance wraps only when it is
  // moving toward the side it left by. In a 640-wide room with a 32-wide sprite at scale 1, x =
  // 650 moving right becomes 650 - 640 - 32 = -22.
  if (direction == 0 || direction == 2) {
    if (self->hspeed < 0 && self->x < 0) self->SetPosition(self->x + room_width + width, self->y);
    if (self->hspeed > 0 && self->x >= room_width)
      self->SetPosition(self->x - room_width - width, self->y);
  }
  if (direction == 1 || direction == 2) {
    if (self->vspeed < 0 && self->y < 0) self->SetPosition(self->x, self->y + room_height + height);
    if (self->vspeed > 0 && self->y >= room_height)
      self->SetPosition(self->x, self->y - room_height - height);
  }
}

VENDREL_BUILTIN(ActionReverseXDir) {
  if (self != nullptr) self->SetHSpeed(-self->hspeed);
}

VENDREL_BUILTIN(ActionReverseYDir) {
  if (self != nullptr) self->SetVSpeed(-self->vspeed);
}

VENDREL_BUILTIN(ActionMoveContact) {
  if (self == nullptr) return;
  // A false args[2] restricts the contact to solid instances; a true one tests against all
  // instances.
  const bool solid_only = !ArgBool(args[2]);
  MoveContact(*self, ArgReal(args[0]), ArgReal(args[1]), solid_only);
}

VENDREL_BUILTIN(ActionBounce) {
  if (self == nullptr) return;
  // Only a real argument equal to exactly 1 turns off the solid-only restriction. Strings and any
  // other number keep it on.
  const bool solid_only = !(args[1].IsReal() && args[1].real == 1.0);
  MoveBounce(*self, ArgBool(args[0]), solid_only);
}

VENDREL_BUILTIN(ActionPath) {
  // The four action arguments are passed straight through to path_start.
  CallBuiltin(machine, "path_start", self, other, args[0], args[1], args[2], args[3]);
}

VENDREL_BUILTIN(ActionPathEnd) { CallBuiltin(machine, "path_end", self, other); }

VENDREL_BUILTIN(ActionPathPosition) {
  // Goes through SetPathPosition rather than writing the field directly; in relative mode the
  // value is added to the current position.
  if (self != nullptr) self->SetPathPosition(RelativeValue(ArgReal(args[0]), self->path_position));
}

VENDREL_BUILTIN(ActionPathSpeed) {
  if (self != nullptr) self->path_speed = RelativeValue(ArgReal(args[0]), self->path_speed);
}

// The motion-planning steps; the step's answer is not the action's.
void PlannedStep(interp::Vm& machine, const char* function, CInstance* self, CInstance* other,
                 interp::RValue* args) {
  // The target point takes the relative offset, and args[2..3] pass through. The builtin's return
  // value is dropped, so the action result stays unset.
  const PositionOffset at = RelativeOffset(self);
  CallBuiltin(machine, function, self, other, at.x + ArgReal(args[0]), at.y + ArgReal(args[1]),
              args[2], args[3]);
}

VENDREL_BUILTIN(ActionLinearStep) { PlannedStep(machine, "mp_linear_step", self, other, args); }
VENDREL_BUILTIN(ActionPotentialStep) {
  PlannedStep(machine, "mp_potential_step", self, other, args);
}

// Each row holds the action name, its argument count and its handler.
const code::FunctionTableRow kMotionActions[] = {
    {"action_move", 2, ActionMove},
    {"action_set_motion", 2, ActionSetMotion},
    {"action_set_hspeed", 1, ActionSetHSpeed},
    {"action_set_vspeed", 1, ActionSetVSpeed},
    {"action_set_gravity", 2, ActionSetGravity},
    {"action_set_friction", 1, ActionSetFriction},
    {"action_move_point", 3, ActionMovePoint},
    {"action_move_to", 2, ActionMoveTo},
    {"action_move_start", 0, ActionMoveStart},
    {"action_move_random", 2, ActionMoveRandom},
    {"action_snap", 2, ActionSnap},
    {"action_wrap", 1, ActionWrap},
    {"action_reverse_xdir", 0, ActionReverseXDir},
    {"action_reverse_ydir", 0, ActionReverseYDir},
    {"action_move_contact", 3, ActionMoveContact},
    {"action_bounce", 2, ActionBounce},
    {"action_path", 4, ActionPath},
    {"action_path_end", 0, ActionPathEnd},
    {"action_path_position", 1, ActionPathPosition},
    {"action_path_speed", 1, ActionPathSpeed},
    {"action_linear_step", 4, ActionLinearStep},
    {"action_potential_step", 4, ActionPotentialStep},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const code::FunctionTableRow> MotionActionRows() { return kMotionActions; }

}  // namespace vendrel::runtime
