// The score, lives and health actions: setting and asking them, drawing
// them as text, images and a health bar, and the window caption that shows
// them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/actions.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"
#include "runtime/actions_support.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

namespace {

using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;
using interp::ArgString;
using interp::RValue;

// Saturates instead of wrapping: 2147483648 becomes 2147483647, and anything below INT32_MIN
// becomes INT32_MIN.
int ClampedInt(int64_t value) { return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

VENDREL_BUILTIN(ActionSetScore) {
  GameState& game = Game();
  // With the relative flag, the sum is formed in 64 bits before clamping. A score of 2000000000
  // plus 500000000 therefore gives 2147483647, not a negative number.
  game.score = ClampedInt(interp::ActionRelative() ? int64_t(game.score) + ArgInt(args[0])
                                                   : ArgInt(args[0]));
}

VENDREL_BUILTIN(ActionIfScore) {
  // Both sides are compared as reals, so a score of 10 matches an argument of 10.0 under the equal
  // operation.
  SetBool(result, CompareByOperation(Game().score, ArgReal(args[0]), args[1]));
}

VENDREL_BUILTIN(ActionSetLife) {
  const int lives = Game().lives;
  // Uses the same relative sum and clamp as the score, but stores the result through SetLives
  // instead of writing the field directly.
  SetLives(
      ClampedInt(interp::ActionRelative() ? int64_t(lives) + ArgInt(args[0]) : ArgInt(args[0])));
}

VENDREL_BUILTIN(ActionIfLife) {
  SetBool(result, CompareByOperation(Game().lives, ArgReal(args[0]), args[1]));
}

// Health is a real, so no clamping is done here. With the relative flag, a health of 80 and an
// argument of -15 hand SetHealth 65.
VENDREL_BUILTIN(ActionSetHealth) { SetHealth(RelativeValue(ArgReal(args[0]), Game().health)); }

VENDREL_BUILTIN(ActionIfHealth) {
  SetBool(result, CompareByOperation(Game().health, ArgReal(args[0]), args[1]));
}

// Draws [caption] followed by [amount] at the position in args[0..1].
void DrawCaptioned(interp::Vm& machine, CInstance* self, CInstance* other, const RValue* args,
                   int amount) {
  // The offset is the instance position only when the action is relative. The drawn text is
  // args[2] with the amount appended in decimal, so "Score: " and 120 give "Score: 120".
  const PositionOffset at = RelativeOffset(self);
  CallBuiltin(machine, "draw_text", self, other, at.x + ArgReal(args[0]), at.y + ArgReal(args[1]),
              ArgString(args[2]) + std::to_string(amount));
}

// Score and lives share one drawing routine; only the number passed in differs.
VENDREL_BUILTIN(ActionDrawScore) { DrawCaptioned(machine, self, other, args, Game().score); }
VENDREL_BUILTIN(ActionDrawLife) { DrawCaptioned(machine, self, other, args, Game().lives); }

VENDREL_BUILTIN(ActionDrawLifeImages) {
  const int sprite = ArgInt32(args[2]);
  const resources::CSprite* image = resources::Resources().sprites.Get(sprite);
  // A sprite id with no sprite behind it draws nothing. Otherwise the sprite's width sets the
  // spacing of the copies.
  if (image == nullptr) return;
  const PositionOffset at = RelativeOffset(self);
  const double x = at.x + ArgReal(args[0]), y = at.y + ArgReal(args[1]);
  const int width = image->width;
  // Draws one copy per life, each shifted right by the sprite width. With a width of 16 and 3
  // lives, copies land at x, x+16 and x+32; zero or negative lives draw none. Frame 0 and a scale
  // of 1 are fixed.
  for (int i = 0; i < Game().lives; ++i)
    CallBuiltin(machine, "draw_sprite_ext", self, other, sprite, 0, x + double(i) * width, y, 1, 1,
                0, 0xFFFFFF, 1);
}

// The colours of the health bar codes: the back, and the bar at its
// minimum, middle and maximum.
struct HealthColours {
  // Each value is passed either to merge_color or, for back, to draw_healthbar.
  int back, min, middle, max;
};

// back_code outside 0..17 gives 0 for the back. Bar codes 0 and 1 select fixed three-stop ramps,
// and any other bar code selects one colour from the table.
HealthColours HealthBarColours(int64_t back_code, int64_t bar_code) {
  // Back colour of each code; the bar of code n (2 and up) has the back
  // colour of code n - 1.
  static const int kCodeColours[18] = {0,     0,     8421504,  12632256, 16777215, 128,
                                       32768, 32896, 8388608,  8388736,  8421376,  255,
                                       65280, 65535, 16711680, 16711935, 16776960, 0};
  HealthColours colours{};
  colours.back = back_code >= 0 && back_code < 18 ? kCodeColours[back_code] : 0;
  if (bar_code == 0) {
    colours.min = 255, colours.middle = 65535, colours.max = 65280;
  } else if (bar_code == 1) {
    colours.min = 0, colours.middle = 8421504, colours.max = 16777215;
  } else {
    // Bar code n reads table index n - 1, so code 3 uses the entry at index 2. Codes outside 2..18
    // give 0.
    const int bar = bar_code >= 2 && bar_code < 19 ? kCodeColours[bar_code - 1] : 0;
    // All three stops are equal, so the merge below yields that same colour at any health.
    colours.min = colours.middle = colours.max = bar;
  }
  return colours;
}

VENDREL_BUILTIN(ActionDrawHealth) {
  const HealthColours colours = HealthBarColours(ArgInt(args[4]), ArgInt(args[5]));
  // The bar shades from min to middle up to 50 and from middle to max
  // above; the colour is worked out here and drawn as a one-colour bar.
  const double health = Game().health;
  // Clamped to 0..100 only for choosing the colour; the unclamped health is still passed as the
  // bar amount.
  const double amount = health > 100 ? 100 : health > 0 ? health : 0;
  // Health 75 merges middle toward max by (75 - 50) / 50 = 0.5. Health 20 merges min toward middle
  // by 0.4. Health 50 takes the lower branch with a factor of 1, which gives middle.
  const RValue colour = amount > 50 ? CallBuiltin(machine, "merge_color", self, other,
                                                  colours.middle, colours.max, (amount - 50) / 50)
                                    : CallBuiltin(machine, "merge_color", self, other, colours.min,
                                                  colours.middle, amount / 50);
  const PositionOffset at = RelativeOffset(self);
  // Both colour arguments get the single colour worked out above. The corners are offset by the
  // instance position when the action is relative.
  CallBuiltin(machine, "draw_healthbar", self, other, at.x + ArgReal(args[0]),
              at.y + ArgReal(args[1]), at.x + ArgReal(args[2]), at.y + ArgReal(args[3]), health,
              colours.back, colour, colour, 0, ArgReal(args[4]) >= 0.5, 1);
}

VENDREL_BUILTIN(ActionSetCaption) {
  GameState& game = Game();
  // A part is shown only when its flag equals 1 after ArgInt, so a flag of 2 hides it just as 0
  // does.
  game.show_score = ArgInt(args[0]) == 1;
  game.caption_score = ArgString(args[1]);
  game.show_lives = ArgInt(args[2]) == 1;
  game.caption_lives = ArgString(args[3]);
  game.show_health = ArgInt(args[4]) == 1;
  game.caption_health = ArgString(args[5]);
  // Set on every call, the same as the show_score setter does.
  game.score_shown_because_set = true;
}

VENDREL_BUILTIN(ActionDrawVariable) {
  const PositionOffset at = RelativeOffset(self);
  // A string argument is drawn as it is; any other argument is formatted as a real with
  // FormatReal. Unlike DrawCaptioned, no caption is added.
  const std::string text = args[0].IsString() ? args[0].str : interp::FormatReal(args[0].real);
  CallBuiltin(machine, "draw_text", self, other, at.x + ArgReal(args[1]), at.y + ArgReal(args[2]),
              text);
}

// The font of the high-score table from "name,size,colour,bold,italic,
// underline,strikeout"; the colour is not used.
struct HighScoreFont {
  std::string name;
  double size = 0;
  // Holds the bold, italic, underline and strikeout flags as bits 0 to 3.
  int style = 0;
};

// Splits on every comma and keeps empty items, so "a,,b" gives three items.
HighScoreFont ParseHighScoreFont(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // "Sans,12,0,1,0,0,0" splits into seven items. "Sans" alone gives one item, which the padding
    // below extends with six empty ones.
    items.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Padding guarantees that items[0] through items[6] exist. Items past the seventh are kept but
  // never read.
  items.resize(std::max<size_t>(items.size(), 7));
  HighScoreFont font;
  font.name = items[0];
  double size = 0;
  // A size that does not parse leaves the size at 0.
  if (interp::ParseReal(items[1], size)) font.size = size;
  for (int flag = 0; flag < 4; ++flag)
    if (items[size_t(3 + flag)] == "1") font.style |= 1 << flag;
  return font;
}

VENDREL_BUILTIN(ActionHighscoreShow) {
  const HighScoreFont font = ParseHighScoreFont(ArgString(args[4]));
  // The parsed font goes to highscore_set_font first, then its name and size are passed again to
  // highscore_show_ext. io_clear follows.
  CallBuiltin(machine, "highscore_set_font", self, other, font.name, font.size, font.style);
  CallBuiltin(machine, "highscore_show_ext", self, other, Game().score, args[0],
              ArgInt(args[1]) == 1, args[2], args[3], font.name, font.size);
  CallBuiltin(machine, "io_clear", self, other);
}

VENDREL_BUILTIN(ActionHighscoreClear) { CallBuiltin(machine, "highscore_clear", self, other); }

// In each row, the number equals one more than the highest args index its handler reads. For
// example, action_draw_health reads args[5] and lists 6.
const code::FunctionTableRow kScoreActions[] = {
    {"action_set_score", 1, ActionSetScore},
    {"action_if_score", 2, ActionIfScore},
    {"action_draw_score", 3, ActionDrawScore},
    {"action_set_life", 1, ActionSetLife},
    {"action_if_life", 2, ActionIfLife},
    {"action_draw_life", 3, ActionDrawLife},
    {"action_draw_life_images", 3, ActionDrawLifeImages},
    {"action_set_health", 1, ActionSetHealth},
    {"action_if_health", 2, ActionIfHealth},
    {"action_draw_health", 6, ActionDrawHealth},
    {"action_set_caption", 6, ActionSetCaption},
    {"action_highscore_show", 5, ActionHighscoreShow},
    {"action_highscore_clear", 0, ActionHighscoreClear},
    {"action_draw_variable", 3, ActionDrawVariable},
};

}  // namespace

std::span<const code::FunctionTableRow> ScoreActionRows() { return kScoreActions; }

}  // namespace vendrel::runtime
