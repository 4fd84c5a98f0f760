// The high-score table of game code: showing it with a new entry, its
// look, adding and reading places, and drawing it into the game picture.
#include "code/function_registry.h"
#include "dialogs/function_families.h"
#include "dialogs/highscore_form.h"
#include "dialogs/highscore_table.h"
#include "dialogs/message_dialog.h"
#include "graphics/text.h"
#include "interpreter/function_families.h"
#include "runtime/game_state.h"

namespace vendrel::dialogs {

namespace {

using interp::ArgBool;
using interp::ArgInt32;
using interp::ArgReal;
using interp::ArgString;

// Shows the table, entering [score] at the place it earns.
void ShowTableWith(int32_t score) {
  // A score that earns a place is inserted with an empty name first, so the table shown already
  // holds its row at [place]. The name typed there then replaces the empty one and the table is
  // saved. Without a place, the table is only shown and nothing is saved.
  HighscoreTable table = LoadHighscores();
  // Equal scores do not displace each other: with 1000 and 900 at the top, a new 900 gets index 2,
  // under the old 900.
  const int place = HighscorePlaceFor(table, score);
  if (place >= 0) InsertHighscore(table, place, {"", score});
  const std::string name = ShowHighscoreTable(table, place);
  if (place < 0) return;
  table[size_t(place)].name = name;
  SaveHighscores(table);
}

// Uses the same place search as ShowTableWith, but with a known name and no window; a score that
// earns no place changes nothing.
void AddEntry(const std::string& name, int32_t score) {
  HighscoreTable table = LoadHighscores();
  const int place = HighscorePlaceFor(table, score);
  if (place < 0) return;
  InsertHighscore(table, place, {name, score});
  SaveHighscores(table);
}

// The 0-based place of a 1-based argument, or -1 outside 1..10.
int PlaceArgument(const interp::RValue& value) {
  const int place = ArgInt32(value);
  // For example, 1 gives 0, 10 gives 9, and 0 or 11 give -1.
  return place >= 1 && place <= kHighscorePlaces ? place - 1 : -1;
}

VENDREL_BUILTIN(HighscoreShow) { ShowTableWith(ArgInt32(args[0])); }

VENDREL_BUILTIN(HighscoreShowExt) {
  // The look settings stay in Highscore() after this call and apply to later tables too; the score
  // in args[0] is shown only after they are set.
  HighscoreSettings& settings = Highscore();
  settings.background = ArgInt32(args[1]);
  settings.border = ArgBool(args[2]);
  settings.new_color = ArgInt32(args[3]);
  settings.other_color = ArgInt32(args[4]);
  settings.font_name = ArgString(args[5]);
  settings.font_size = ArgInt32(args[6]);
  ShowTableWith(ArgInt32(args[0]));
}

VENDREL_BUILTIN(HighscoreSetBackground) { Highscore().background = ArgInt32(args[0]); }
VENDREL_BUILTIN(HighscoreSetBorder) { Highscore().border = ArgBool(args[0]); }

VENDREL_BUILTIN(HighscoreSetFont) {
  HighscoreSettings& settings = Highscore();
  settings.font_name = ArgString(args[0]);
  settings.font_size = ArgInt32(args[1]);
  // Only the two low style bits are kept, so 7 is stored as 3.
  settings.font_style = ArgInt32(args[2]) & 3;
}

VENDREL_BUILTIN(HighscoreSetColors) {
  HighscoreSettings& settings = Highscore();
  settings.back_color = ArgInt32(args[0]);
  settings.new_color = ArgInt32(args[1]);
  settings.other_color = ArgInt32(args[2]);
}

VENDREL_BUILTIN(HighscoreSetStrings) {
  HighscoreSettings& settings = Highscore();
  settings.caption = ArgString(args[0]);
  settings.empty_name = ArgString(args[1]);
  settings.closing_hint = ArgString(args[2]);
}

// Saves a table in which every place holds the current empty name and score 0.
VENDREL_BUILTIN(HighscoreClear) {
  HighscoreTable table;
  table.fill({Highscore().empty_name, 0});
  SaveHighscores(table);
}

VENDREL_BUILTIN(HighscoreAdd) { AddEntry(ArgString(args[0]), ArgInt32(args[1])); }

VENDREL_BUILTIN(HighscoreAddCurrent) {
  const int32_t score = runtime::Game().score;
  // Returns without asking for a name when the score is below the last place's score.
  if (score < LoadHighscores()[kHighscorePlaces - 1].score) return;
  MessageRequest request;
  request.text = "You reached a place in the highscore table.\rPlease provide your name.";
  // Only the middle button is labelled, and the input field starts with the text player.
  request.buttons = {"", "OK", ""};
  request.edit = true;
  request.edit_text = "player";
  AddEntry(ShowMessageDialog(request).text, score);
}

VENDREL_BUILTIN(HighscoreValue) {
  const int place = PlaceArgument(args[0]);
  // Outside the place range, the result is left unset.
  if (place >= 0) result.SetReal(LoadHighscores()[size_t(place)].score);
}

VENDREL_BUILTIN(HighscoreName) {
  const int place = PlaceArgument(args[0]);
  // Outside the place range, the name is empty.
  result.SetString(place >= 0 ? LoadHighscores()[size_t(place)].name : std::string());
}

// Names at x1, scores ending at x2, one row per place, in the drawing
// font and colour whatever the alignment.
VENDREL_BUILTIN(DrawHighscore) {
  const double x1 = ArgReal(args[0]), y1 = ArgReal(args[1]);
  const double x2 = ArgReal(args[2]), y2 = ArgReal(args[3]);
  // The drawing alignment is saved and set to left and top, so each text starts at the given
  // point; it is restored at the end.
  const int halign = graphics::HAlign(), valign = graphics::VAlign();
  graphics::SetHAlign(graphics::kAlignLeft);
  graphics::SetVAlign(graphics::kAlignTop);
  // The row height is rounded with halves going to even: y1 = 0 and y2 = 255 with ten places gives
  // 25.5, which rounds to 26.
  const double step = double(interp::RoundHalfEven((y2 - y1) / kHighscorePlaces));
  const HighscoreTable table = LoadHighscores();
  for (int i = 0; i < kHighscorePlaces; ++i) {
    const double top = y1 + i * step;
    const std::string score = std::to_string(table[size_t(i)].score);
    graphics::DrawText(x1, top, table[size_t(i)].name);
    // Right-aligns each score by starting it its measured width to the left of x2, measured in the
    // font in use.
    graphics::DrawText(x2 - double(graphics::TextWidth(graphics::FontInUse(), score, -1)), top,
                       score);
  }
  graphics::SetHAlign(halign);
  graphics::SetVAlign(valign);
}

// Each row gives the game function's name, its argument count and the function that runs it.
constexpr code::FunctionTableRow kHighscoreFunctions[] = {
    {"highscore_show", 1, HighscoreShow},
    {"highscore_show_ext", 7, HighscoreShowExt},
    {"highscore_set_background", 1, HighscoreSetBackground},
    {"highscore_set_border", 1, HighscoreSetBorder},
    {"highscore_set_font", 3, HighscoreSetFont},
    {"highscore_set_colors", 3, HighscoreSetColors},
    {"highscore_set_strings", 3, HighscoreSetStrings},
    {"highscore_clear", 0, HighscoreClear},
    {"highscore_add", 2, HighscoreAdd},
    {"highscore_add_current", 0, HighscoreAddCurrent},
    {"highscore_value", 1, HighscoreValue},
    {"highscore_name", 1, HighscoreName},
    {"draw_highscore", 4, DrawHighscore},
};

}  // namespace

void RegisterHighscoreFunctions() { code::RegisterFamily(kHighscoreFunctions); }

}  // namespace vendrel::dialogs
