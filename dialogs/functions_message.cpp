// The message dialog of game code: messages, questions, text and number
// input, and the settings of the dialog's look.
#include <algorithm>
#include <charconv>

#include "code/function_registry.h"
#include "dialogs/function_families.h"
#include "dialogs/message_dialog.h"
#include "graphics/text.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"

namespace vendrel::dialogs {

namespace {

using interp::ArgBool;
using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;
using interp::ArgString;

// Line breaks in [text] are expanded before showing. The three strings fill the dialog's button
// slots, and [edit] adds an input field that starts with [edit_text].
MessageAnswer Ask(const std::string& text, std::array<std::string, 3> buttons, bool edit = false,
                  const std::string& edit_text = "") {
  MessageRequest request;
  request.text = graphics::ExpandLineBreaks(text);
  request.buttons = std::move(buttons);
  request.edit = edit;
  request.edit_text = edit_text;
  return ShowMessageDialog(request);
}

// A whole number as typed: blanks around it allowed, an optional sign,
// decimal digits, within 32 bits.
bool ParseTypedInteger(std::string_view text, int32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // std::from_chars accepts a leading minus but not a plus, so a plus is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Text that is empty, or was all blanks, is not a number.
  if (text.empty()) return false;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Everything after the blanks and sign must be digits, and a value beyond 32 bits fails: " 42 "
  // gives 42, while "12abc" and "3000000000" give false.
  return problem == std::errc() && end == text.data() + text.size();
}

VENDREL_BUILTIN(ShowMessage) { Ask(ArgString(args[0]), {"", "OK", ""}); }

VENDREL_BUILTIN(ShowError) { interp::ShowRunError(ArgString(args[0]), ArgBool(args[1])); }

VENDREL_BUILTIN(ShowQuestion) {
  interp::SetBool(result, Ask(ArgString(args[0]), {"Yes", "", "No"}).button == 1);
}

VENDREL_BUILTIN(ShowMessageExt) {
  const MessageAnswer answer =
      Ask(ArgString(args[0]), {ArgString(args[1]), ArgString(args[2]), ArgString(args[3])});
  result.SetReal(answer.button);
}

VENDREL_BUILTIN(GetString) {
  result.SetString(Ask(ArgString(args[0]), {"", "OK", ""}, true, ArgString(args[1])).text);
}

VENDREL_BUILTIN(GetInteger) {
  // The field starts with the default, formatted as text; anything typed that is not a whole
  // number gives the default back unchanged. So with default 2.5, typing abc gives 2.5 and typing
  // 7 gives 7.
  const double fallback = ArgReal(args[1]);
  const std::string typed =
      Ask(ArgString(args[0]), {"", "OK", ""}, true, interp::FormatReal(fallback)).text;
  int32_t value = 0;
  result.SetReal(ParseTypedInteger(typed, value) ? double(value) : fallback);
}

VENDREL_BUILTIN(MessageBackground) {
  const int index = ArgInt32(args[0]);
  // An index with no background shows a run error and leaves the setting as it was.
  if (!resources::Resources().backgrounds.Exists(index)) {
    interp::ShowRunError("Trying to set a non-existing message background", false);
    return;
  }
  Message().background = index;
}

VENDREL_BUILTIN(MessageButton) {
  const int index = ArgInt32(args[0]);
  // The same check, made against the sprites.
  if (!resources::Resources().sprites.Exists(index)) {
    interp::ShowRunError("Trying to set a non-existing message button", false);
    return;
  }
  Message().button_sprite = index;
}

void SetFont(DialogFontSetting& font, interp::RValue* args) {
  // Passes args[0] to args[3] to ApplyFontSetting in order, the last three as integers.
  ApplyFontSetting(font, ArgString(args[0]), ArgInt(args[1]), ArgInt(args[2]), ArgInt(args[3]));
}

VENDREL_BUILTIN(MessageTextFont) { SetFont(Message().text_font, args); }
VENDREL_BUILTIN(MessageButtonFont) { SetFont(Message().button_font, args); }
VENDREL_BUILTIN(MessageInputFont) { SetFont(Message().input_font, args); }

VENDREL_BUILTIN(MessageAlpha) {
  // Scales 0..1 to 0..255, rounds halves to even, then clamps: 0.5 gives 127.5 and then 128, 2
  // gives 255, and any negative value gives 0.
  Message().alpha = int(std::clamp<int64_t>(interp::RoundHalfEven(ArgReal(args[0]) * 255.0), 0, 255));
}

// Only the low 24 bits are kept, here and for the input colour.
VENDREL_BUILTIN(MessageMouseColor) { Message().mouse_color = ArgInt32(args[0]) & 0xFFFFFF; }
VENDREL_BUILTIN(MessageInputColor) { Message().input_color = ArgInt32(args[0]) & 0xFFFFFF; }

VENDREL_BUILTIN(MessagePosition) {
  MessageSettings& settings = Message();
  // Nothing in this file clears positioned again, so later dialogs keep using x and y.
  settings.positioned = true;
  settings.x = ArgInt32(args[0]);
  settings.y = ArgInt32(args[1]);
}

VENDREL_BUILTIN(MessageSize) {
  Message().forced_width = ArgInt32(args[0]);
  Message().forced_height = ArgInt32(args[1]);
}

VENDREL_BUILTIN(MessageCaption) {
  Message().border = ArgBool(args[0]);
  Message().caption = ArgString(args[1]);
}

constexpr code::FunctionTableRow kMessageFunctions[] = {
    {"show_message", 1, ShowMessage},
    {"show_error", 2, ShowError},
    {"show_question", 1, ShowQuestion},
    {"show_message_ext", 4, ShowMessageExt},
    {"get_string", 2, GetString},
    {"get_integer", 2, GetInteger},
    {"message_background", 1, MessageBackground},
    {"message_button", 1, MessageButton},
    {"message_text_font", 4, MessageTextFont},
    {"message_button_font", 4, MessageButtonFont},
    {"message_input_font", 4, MessageInputFont},
    {"message_alpha", 1, MessageAlpha},
    {"message_mouse_color", 1, MessageMouseColor},
    {"message_input_color", 1, MessageInputColor},
    {"message_position", 2, MessagePosition},
    {"message_size", 2, MessageSize},
    {"message_caption", 2, MessageCaption},
};

}  // namespace

void RegisterMessageFunctions() { code::RegisterFamily(kMessageFunctions); }

}  // namespace vendrel::dialogs
