// The drawing actions: sprites, backgrounds, text, shapes and gradients,
// and the colour and font that later drawing uses. Positions take the
// relative offset.
#include <cmath>

#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"
#include "runtime/actions_support.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

namespace {

using interp::ArgBool;
using interp::ArgInt32;
using interp::ArgReal;
using interp::RValue;

// Passed as the blend colour, together with unit scale and alpha, so that sprites and backgrounds
// are drawn untinted.
constexpr int kWhite = 0xFFFFFF;

// The corners of the box in args[0..3], moved by the relative offset.
struct Box {
  double x1, y1, x2, y2;
};

// All four corners are shifted by the same relative offset, so the box keeps its width and height.
Box ActionBox(const CInstance* self, const RValue* args) {
  const PositionOffset at = RelativeOffset(self);
  return {at.x + ArgReal(args[0]), at.y + ArgReal(args[1]), at.x + ArgReal(args[2]),
          at.y + ArgReal(args[3])};
}

VENDREL_BUILTIN(ActionDrawSprite) {
  const int sprite = ArgInt32(args[0]);
  // A missing sprite reports an error and draws nothing.
  if (!resources::Resources().sprites.Exists(sprite)) {
    interp::ShowRunError("Trying to draw a non-existing sprite.", false);
    return;
  }
  double image = ArgReal(args[3]);
  // A negative frame means the instance's current frame, or frame 0 when there is no self. The
  // frame is floored before drawing, so image_index 2.7 draws frame 2.
  if (image < 0) image = self != nullptr ? self->image_index : 0.0;
  const PositionOffset at = RelativeOffset(self);
  CallBuiltin(machine, "draw_sprite_ext", self, other, sprite, std::floor(image),
              at.x + ArgReal(args[1]), at.y + ArgReal(args[2]), 1, 1, 0, kWhite, 1);
}

VENDREL_BUILTIN(ActionDrawBackground) {
  const int background = ArgInt32(args[0]);
  if (!resources::Resources().backgrounds.Exists(background)) {
    interp::ShowRunError("Trying to draw a non-existing background.", false);
    return;
  }
  const PositionOffset at = RelativeOffset(self);
  const double x = at.x + ArgReal(args[1]), y = at.y + ArgReal(args[2]);
  // A true args[3] tiles the background from the point. Otherwise it is drawn once with unit
  // scale, no rotation and no tint.
  if (ArgBool(args[3]))
    CallBuiltin(machine, "draw_background_tiled_ext", self, other, background, x, y, 1, 1, kWhite,
                1);
  else
    CallBuiltin(machine, "draw_background_ext", self, other, background, x, y, 1, 1, 0, kWhite, 1);
}

VENDREL_BUILTIN(ActionDrawText) {
  const PositionOffset at = RelativeOffset(self);
  // The action takes the text first, but draw_text takes it after the coordinates, so args[0] is
  // passed last.
  CallBuiltin(machine, "draw_text", self, other, at.x + ArgReal(args[1]), at.y + ArgReal(args[2]),
              args[0]);
}

VENDREL_BUILTIN(ActionDrawTextTransformed) {
  const PositionOffset at = RelativeOffset(self);
  // The text is followed by args[3..5], passed through unchanged after the offset coordinates.
  CallBuiltin(machine, "draw_text_transformed", self, other, at.x + ArgReal(args[1]),
              at.y + ArgReal(args[2]), args[0], args[3], args[4], args[5]);
}

VENDREL_BUILTIN(ActionDrawRectangle) {
  const Box box = ActionBox(self, args);
  CallBuiltin(machine, "draw_rectangle", self, other, box.x1, box.y1, box.x2, box.y2, args[4]);
}

VENDREL_BUILTIN(ActionDrawGradientHor) {
  const Box box = ActionBox(self, args);
  // The two colours are passed as args[4], args[5], args[5], args[4]. The vertical form below
  // passes them as args[4], args[4], args[5], args[5]; only this order separates the two
  // gradients.
  CallBuiltin(machine, "draw_rectangle_color", self, other, box.x1, box.y1, box.x2, box.y2, args[4],
              args[5], args[5], args[4], 0);
}

VENDREL_BUILTIN(ActionDrawGradientVert) {
  const Box box = ActionBox(self, args);
  CallBuiltin(machine, "draw_rectangle_color", self, other, box.x1, box.y1, box.x2, box.y2, args[4],
              args[4], args[5], args[5], 0);
}

VENDREL_BUILTIN(ActionDrawEllipse) {
  const Box box = ActionBox(self, args);
  // args[4] is passed on unchanged after the shifted box.
  CallBuiltin(machine, "draw_ellipse", self, other, box.x1, box.y1, box.x2, box.y2, args[4]);
}

VENDREL_BUILTIN(ActionDrawEllipseGradient) {
  const Box box = ActionBox(self, args);
  // Both colours follow the box, and the trailing 0 is passed unchanged to draw_ellipse_color.
  CallBuiltin(machine, "draw_ellipse_color", self, other, box.x1, box.y1, box.x2, box.y2, args[4],
              args[5], 0);
}

VENDREL_BUILTIN(ActionDrawLine) {
  const Box box = ActionBox(self, args);
  CallBuiltin(machine, "draw_line", self, other, box.x1, box.y1, box.x2, box.y2);
}

VENDREL_BUILTIN(ActionDrawArrow) {
  const Box box = ActionBox(self, args);
  // args[4] goes through unchanged after the two shifted end points.
  CallBuiltin(machine, "draw_arrow", self, other, box.x1, box.y1, box.x2, box.y2, args[4]);
}

// The colour stays set for the drawing calls that follow this one.
VENDREL_BUILTIN(ActionColor) { CallBuiltin(machine, "draw_set_color", self, other, args[0]); }

VENDREL_BUILTIN(ActionFont) {
  // Sets the font and then the horizontal alignment from args[1]; both persist for later text
  // drawing.
  CallBuiltin(machine, "draw_set_font", self, other, args[0]);
  CallBuiltin(machine, "draw_set_halign", self, other, args[1]);
}

// Each row holds the action name, its argument count and its handler. The handlers read args up to
// that count.
const code::FunctionTableRow kDrawActions[] = {
    {"action_draw_sprite", 4, ActionDrawSprite},
    {"action_draw_background", 4, ActionDrawBackground},
    {"action_draw_text", 3, ActionDrawText},
    {"action_draw_text_transformed", 6, ActionDrawTextTransformed},
    {"action_draw_rectangle", 5, ActionDrawRectangle},
    {"action_draw_gradient_hor", 6, ActionDrawGradientHor},
    {"action_draw_gradient_vert", 6, ActionDrawGradientVert},
    {"action_draw_ellipse", 5, ActionDrawEllipse},
    {"action_draw_ellipse_gradient", 6, ActionDrawEllipseGradient},
    {"action_draw_line", 4, ActionDrawLine},
    {"action_draw_arrow", 5, ActionDrawArrow},
    {"action_color", 1, ActionColor},
    {"action_font", 2, ActionFont},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const code::FunctionTableRow> DrawActionRows() { return kDrawActions; }

}  // namespace vendrel::runtime
