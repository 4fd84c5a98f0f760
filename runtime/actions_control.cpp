// The question and code actions: free and occupied places, instance counts,
// values, questions to the player, dice, the mouse, grid alignment,
// comparisons of variables, scripts and inherited events.
#include <cmath>
#include <string>

#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "interpreter/random.h"
#include "runtime/actions_support.h"
#include "runtime/collision.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"
#include "runtime/motion.h"

namespace vendrel::runtime {

namespace {

using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;
using interp::RValue;

// Shared by the empty and collision checks, so a missing self makes both of them fail. args[0..1]
// are moved by the relative offset. A nonzero args[2] selects PlaceEmpty; zero selects PlaceFree.
bool PlaceIsEmpty(CInstance* self, const RValue* args) {
  if (self == nullptr) return false;
  const PositionOffset at = RelativeOffset(self);
  const double x = at.x + ArgReal(args[0]), y = at.y + ArgReal(args[1]);
  return ArgInt(args[2]) != 0 ? PlaceEmpty(*self, x, y) : PlaceFree(*self, x, y);
}

// With no self, PlaceIsEmpty returns false, so this sets the result to false.
VENDREL_BUILTIN(ActionIfEmpty) { SetBool(result, PlaceIsEmpty(self, args)); }
VENDREL_BUILTIN(ActionIfCollision) {
  // Unlike the empty check, a missing self leaves the result untouched here rather than setting
  // it.
  if (self != nullptr) SetBool(result, !PlaceIsEmpty(self, args));
}

VENDREL_BUILTIN(ActionIfObject) {
  if (self == nullptr) return;
  const PositionOffset at = RelativeOffset(self);
  SetBool(result, InstancePlace(*self, at.x + ArgReal(args[1]), at.y + ArgReal(args[2]),
                                ArgInt32(args[0])) != kNoone);
}

VENDREL_BUILTIN(ActionIfNumber) {
  // The instance_number builtin counts args[0]. The count is then compared with args[1] using the
  // operation code in args[2].
  const double count = ArgReal(CallBuiltin(machine, "instance_number", self, other, args[0]));
  SetBool(result, CompareByOperation(count, ArgReal(args[1]), args[2]));
}

VENDREL_BUILTIN(ActionIf) { result = args[0]; }

VENDREL_BUILTIN(ActionIfQuestion) {
  SetBool(result, interp::IsTrue(CallBuiltin(machine, "show_question", self, other, args[0])));
  // Input state is cleared after the question dialog has returned its answer.
  CallBuiltin(machine, "io_clear", self, other);
}

VENDREL_BUILTIN(ActionIfDice) {
  const double sides = ArgReal(args[0]);
  // The negated test also catches NaN, so any side count that is not above 1 always succeeds.
  if (!(sides > 1)) {
    SetBool(result, true);
    return;
  }
  // Sides are scaled by 1000 and rounded half-even before the draw. For 6 sides the bound passed
  // is 6000, and the result is true when the drawn integer is below 1001.
  SetBool(result, interp::RandomInteger(interp::RoundHalfEven(1000 * sides)) < 1001);
}

VENDREL_BUILTIN(ActionIfMouse) {
  const int64_t button = ArgInt(args[0]);
  // Buttons 1 to 3 count as pressed when held or just released. Any other value tests instead that
  // no button is recorded in the input state.
  if (button >= 1 && button <= 3) {
    SetBool(result,
            interp::IsTrue(CallBuiltin(machine, "mouse_check_button", self, other, button)) ||
                interp::IsTrue(
                    CallBuiltin(machine, "mouse_check_button_released", self, other, button)));
  } else {
    SetBool(result, Input().mouse_button == 0);
  }
}

// Whether [value] lies on the grid of [snap] (a snap of 0 or less does not
// constrain it), within a thousandth.
bool Aligned(double value, double snap) {
  // For value 48 and snap 16, 48/16 rounds to 3 and 48 - 48 = 0, so it is aligned. For 50, it
  // rounds to 3 and 50 - 48 = 2, so it is not. A NaN or non-positive snap passes.
  return !(snap > 0) ||
         std::fabs(value - snap * double(interp::RoundHalfEven(value / snap))) < 0.001;
}

VENDREL_BUILTIN(ActionIfAligned) {
  if (self == nullptr) return;
  SetBool(result, Aligned(self->x, ArgReal(args[0])) && Aligned(self->y, ArgReal(args[1])));
}

VENDREL_BUILTIN(ActionIfVariable) {
  const RValue& first = args[0];
  const RValue& second = args[1];
  // Values of different kinds report an error and leave the result unset.
  if (first.kind != second.kind) {
    interp::ShowRunError("Cannot compare arguments.", false);
    return;
  }
  double difference;
  // Strings are turned into a signed difference by std::string::compare, whose sign orders them,
  // so the same comparison codes work for text and numbers. For example, "abc" against "abd" gives
  // a negative value.
  if (first.IsString())
    difference = first.str.compare(second.str);
  else
    difference = first.real - second.real;
  SetBool(result, CompareByOperation(difference, 0.0, args[2]));
}

VENDREL_BUILTIN(ActionExecuteScript) {
  // The script index and five arguments are forwarded, and the script's return value becomes the
  // action's result.
  result = CallBuiltin(machine, "script_execute", self, other, args[0], args[1], args[2], args[3],
                       args[4], args[5]);
}

VENDREL_BUILTIN(ActionInherited) { CallBuiltin(machine, "event_inherited", self, other); }

// Each row holds the action's name, its argument count and its handler, in that order.
const code::FunctionTableRow kControlActions[] = {
    {"action_if_empty", 3, ActionIfEmpty},
    {"action_if_collision", 3, ActionIfCollision},
    {"action_if_object", 3, ActionIfObject},
    {"action_if_number", 3, ActionIfNumber},
    {"action_if", 1, ActionIf},
    {"action_if_question", 1, ActionIfQuestion},
    {"action_if_dice", 1, ActionIfDice},
    {"action_if_mouse", 1, ActionIfMouse},
    {"action_if_aligned", 2, ActionIfAligned},
    {"action_if_variable", 3, ActionIfVariable},
    {"action_execute_script", 6, ActionExecuteScript},
    {"action_inherited", 0, ActionInherited},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const code::FunctionTableRow> ControlActionRows() { return kControlActions; }

}  // namespace vendrel::runtime
