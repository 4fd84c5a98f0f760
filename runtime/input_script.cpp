/*
 * Turns the text of an input script into a list of ScriptedInput records sorted by step.
 * ParseInputScript cuts the text into lines and skips blank and comment lines. SplitWords breaks
 * each remaining line into words, keeping a double-quoted text whole with its escapes and noting
 * whether the last word was quoted. ParseLine reads the step and dispatches on the event name,
 * handing answer, show and debug-window lines to their own parsers. The first bad line ends
 * parsing with "line N: reason", and LoadInputScript reads the file first and wraps either failure
 * in a message that names it.
 */
#include "runtime/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "code/constants.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace vendrel::runtime {

namespace {

using Kind = ScriptedInput::Kind;

// Succeeds only when the whole text is one number of type T: std::from_chars takes no leading
// blanks and no '+', so "12", "-3" and (for double) "0.5" parse, while "+1", " 7" and "12x" fail;
// empty text fails before the call.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc() && end == text.data() + text.size();
}

// Splits [line] at blanks, keeping a double-quoted field (with its
// escapes) as one word. False for an unterminated quote or bad escape.
bool SplitWords(std::string_view line, std::vector<std::string>& words, bool& quoted_last,
                std::string& error) {
  // [quoted_last] ends true only when the final word came from quotes, which is how callers tell a
  // "text" from a bare word; blanks, tabs and carriage returns separate words.
  words.clear();
  quoted_last = false;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    // A word that does not start with a quote runs to the next blank and keeps any quote inside it
    // as a plain character, so ab"c is one word.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
      words.push_back(word);
      quoted_last = false;
      continue;
    }
    // Skips the opening quote; the word ends at the first unescaped quote, and anything right
    // after it without a blank starts a new word, so "ab"cd gives ab and cd.
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        word += c;
        continue;
      }
      // A backslash as the last character of the line leaves [closed] false, so the line fails as
      // an unterminated text.
      if (i >= line.size()) break;
      switch (line[i++]) {
        case '"': word += '"'; break;
        case '\\': word += '\\'; break;
        case 'n': word += '\n'; break;
        case 't': word += '\t'; break;
        case 'b': word += '\b'; break;
        case 'r': word += '\r'; break;
        default:
          error = "unknown escape in text";
          return false;
      }
    }
    if (!closed) {
      error = "text without its closing quote";
      return false;
    }
    words.push_back(word);
    quoted_last = true;
  }
  return true;
}

// Anything else gives 0, which ParseLine reports as an unknown button.
int ButtonNumber(std::string_view name) {
  if (name == "1" || name == "left") return 1;
  if (name == "2" || name == "right") return 2;
  if (name == "3" || name == "middle") return 3;
  return 0;
}

// The index follows the order x y z r u v, so "r" gives 3; -1 marks an unknown name.
int AxisNumber(std::string_view name) {
  static constexpr std::string_view kAxes[] = {"x", "y", "z", "r", "u", "v"};
  for (int i = 0; i < 6; ++i)
    if (name == kAxes[i]) return i;
  return -1;
}

// UTF-8 text as Windows-1252 bytes; false when a character has no byte.
bool ToGameText(const std::string& text, std::string& out) {
  out = platform::HostNameToGame(text);
  // Names that cannot be converted come back unchanged: any byte of 0x80
  // or more then still belongs to a UTF-8 sequence.
  if (out == text && std::any_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return false;
  return true;
}

// "answer button N", "answer item N", "answer color N", "answer text
// "...", "answer file "..."" or "answer cancel".
bool ParseAnswer(const std::vector<std::string>& words, bool quoted_last, ScriptedInput& event,
                 std::string& error) {
  // A line of only "STEP answer" leaves [what] empty; it matches no form and falls through to the
  // final error.
  const std::string what = words.size() > 2 ? words[2] : "";
  struct AnswerForm {
    const char* name;
    Kind kind;
    enum { kNone, kNumber, kText } value;
  };
  static constexpr AnswerForm kForms[] = {
      {"button", Kind::kAnswerButton, AnswerForm::kNumber},
      {"item", Kind::kAnswerItem, AnswerForm::kNumber},
      {"color", Kind::kAnswerColor, AnswerForm::kNumber},
      {"text", Kind::kAnswerText, AnswerForm::kText},
      {"file", Kind::kAnswerFile, AnswerForm::kText},
      {"cancel", Kind::kAnswerCancel, AnswerForm::kNone},
  };
  for (const AnswerForm& form : kForms) {
    if (what != form.name) continue;
    event.kind = form.kind;
    // The count includes the step, "answer" and the form name, so a form with a value needs
    // exactly 4 words and cancel exactly 3; "5 answer button 2 3" fails.
    const size_t wanted = form.value == AnswerForm::kNone ? 3 : 4;
    if (words.size() != wanted) {
      error = "answer " + what + (form.value == AnswerForm::kNone ? " takes no value"
                                                                  : " takes one value");
      return false;
    }
    if (form.value == AnswerForm::kNumber) {
      if (!ParseNumber(std::string_view(words[3]), event.a)) {
        error = "answer " + what + " needs a whole number, not \"" + words[3] + "\"";
        return false;
      }
    } else if (form.value == AnswerForm::kText) {
      // With exactly four words the last word is words[3], so this refuses a bare abc that would
      // otherwise convert fine.
      if (!quoted_last) {
        error = "answer " + what + " must be in double quotes";
        return false;
      }
      if (!ToGameText(words[3], event.text)) {
        error = "text holds a character that Windows-1252 lacks";
        return false;
      }
    }
    return true;
  }
  error = "answer takes button, item, color, text, file or cancel, not \"" + what + "\"";
  return false;
}

// The commands of the debug window: a name, then nothing, a whole number
// (optional for step) or a quoted text.
struct DebugCommandForm {
  const char* name;
  Kind kind;
  enum { kNone, kCount, kNumber, kText } value;
};
constexpr DebugCommandForm kDebugCommands[] = {
    {"pause", Kind::kDebugPause, DebugCommandForm::kNone},
    {"run", Kind::kDebugRun, DebugCommandForm::kNone},
    {"step", Kind::kDebugStep, DebugCommandForm::kCount},
    {"restart", Kind::kDebugRestart, DebugCommandForm::kNone},
    {"stop", Kind::kDebugStop, DebugCommandForm::kNone},
    {"watch", Kind::kDebugWatch, DebugCommandForm::kText},
    {"unwatch", Kind::kDebugUnwatch, DebugCommandForm::kCount},
    {"watch_clear", Kind::kDebugWatchClear, DebugCommandForm::kNone},
    {"watch_load", Kind::kDebugWatchLoad, DebugCommandForm::kText},
    {"watch_save", Kind::kDebugWatchSave, DebugCommandForm::kText},
    {"execute", Kind::kDebugExecute, DebugCommandForm::kText},
    {"speed", Kind::kDebugSpeed, DebugCommandForm::kNumber},
};

// A null result sends ParseLine to its unknown-event error.
const DebugCommandForm* FindDebugCommand(std::string_view name) {
  for (const DebugCommandForm& form : kDebugCommands)
    if (name == form.name) return &form;
  return nullptr;
}

bool ParseDebugCommand(const DebugCommandForm& form, const std::vector<std::string>& words,
                       bool quoted_last, ScriptedInput& event, std::string& error) {
  const std::string name = form.name;
  // ParseLine only calls this with at least two words, so the count of values after the command
  // name cannot wrap around.
  const size_t argc = words.size() - 2;
  event.kind = form.kind;
  switch (form.value) {
    case DebugCommandForm::kNone:
      if (argc == 0) return true;
      error = name + " takes no value";
      return false;
    case DebugCommandForm::kCount:
      // [a] is preset to 1 so that a bare "step" advances one step; unwatch has no such default
      // and needs its number. A count below 1, as in "step 0", is refused.
      event.a = 1;
      if (argc == 0 && form.kind == Kind::kDebugStep) return true;
      if (argc == 1 && ParseNumber(std::string_view(words[2]), event.a) && event.a >= 1)
        return true;
      error = name + " takes a count of 1 or more";
      return false;
    case DebugCommandForm::kNumber:
      // speed takes any whole number, negatives included.
      if (argc == 1 && ParseNumber(std::string_view(words[2]), event.a)) return true;
      error = name + " takes a whole number";
      return false;
    case DebugCommandForm::kText:
      if (argc != 1 || !quoted_last) {
        error = name + " takes one text in double quotes";
        return false;
      }
      if (!ToGameText(words[2], event.text)) {
        error = "text holds a character that Windows-1252 lacks";
        return false;
      }
      return true;
  }
  return false;
}

// "show globals", "show instances", "show messages" or "show local "X"".
bool ParseShow(const std::vector<std::string>& words, bool quoted_last, ScriptedInput& event,
               std::string& error) {
  const std::string what = words.size() > 2 ? words[2] : "";
  // Here the count of values includes the window name, so "show globals" has 1 and "show local
  // "X"" has 2.
  const size_t argc = words.size() - 2;
  if (what == "local") {
    event.kind = Kind::kDebugShowLocal;
    if (argc != 2 || !quoted_last) {
      error = "show local takes an instance id or object name in double quotes";
      return false;
    }
    if (!ToGameText(words[3], event.text)) {
      error = "text holds a character that Windows-1252 lacks";
      return false;
    }
    return true;
  }
  static constexpr std::pair<const char*, Kind> kWindows[] = {
      {"globals", Kind::kDebugShowGlobals},
      {"instances", Kind::kDebugShowInstances},
      {"messages", Kind::kDebugShowMessages}};
  for (const auto& [window, kind] : kWindows) {
    if (what != window) continue;
    event.kind = kind;
    if (argc == 1) return true;
    error = "show " + what + " takes no value";
    return false;
  }
  error = "show takes globals, instances, messages or local, not \"" + what + "\"";
  return false;
}

bool ParseLine(const std::vector<std::string>& words, bool quoted_last, ScriptedInput& event,
               std::string& error) {
  // words[0] always exists, because ParseInputScript only passes lines holding a non-blank
  // character. The step is read as int64_t and must not be negative; 0 is accepted.
  if (!ParseNumber(std::string_view(words[0]), event.step) || event.step < 0) {
    error = "the step must be a number, not \"" + words[0] + "\"";
    return false;
  }
  if (words.size() < 2) {
    error = "an event must follow the step";
    return false;
  }
  const std::string& name = words[1];
  const size_t argc = words.size() - 2;
  // Reports the exact count a form wants, e.g. "mouse_move takes 2 values" for "3 mouse_move 10".
  auto need = [&](size_t count) {
    if (argc == count) return true;
    error = name + " takes " + std::to_string(count) + " value" + (count == 1 ? "" : "s");
    return false;
  };
  auto integer = [&](const std::string& text, int& value, const char* what) {
    if (ParseNumber(std::string_view(text), value)) return true;
    error = std::string(what) + " must be a whole number, not \"" + text + "\"";
    return false;
  };
  if (name == "key_down" || name == "key_up") {
    if (!need(1)) return false;
    event.kind = name == "key_down" ? Kind::kKeyDown : Kind::kKeyUp;
    // Key names go through ScriptKeyCode, so "a", "A" and "65" all give 65; -1 means nothing
    // matched.
    event.a = ScriptKeyCode(words[2]);
    if (event.a < 0) {
      error = "unknown key \"" + words[2] + "\"";
      return false;
    }
  } else if (name == "mouse_move") {
    if (!need(2)) return false;
    event.kind = Kind::kMouseMove;
    // Coordinates are stored as given in [a] and [b], with no range check.
    if (!integer(words[2], event.a, "X") || !integer(words[3], event.b, "Y")) return false;
  } else if (name == "mouse_down" || name == "mouse_up") {
    if (!need(1)) return false;
    event.kind = name == "mouse_down" ? Kind::kMouseDown : Kind::kMouseUp;
    event.a = ButtonNumber(words[2]);
    if (event.a == 0) {
      error = "unknown mouse button \"" + words[2] + "\"";
      return false;
    }
  } else if (name == "wheel") {
    if (!need(1)) return false;
    if (words[2] != "up" && words[2] != "down") {
      error = "wheel goes up or down, not \"" + words[2] + "\"";
      return false;
    }
    event.kind = words[2] == "up" ? Kind::kWheelUp : Kind::kWheelDown;
  } else if (name == "text") {
    if (!need(1)) return false;
    if (!quoted_last) {
      error = "text must be in double quotes";
      return false;
    }
    event.kind = Kind::kText;
    if (!ToGameText(words[2], event.text)) {
      error = "text holds a character that Windows-1252 lacks";
      return false;
    }
  } else if (name == "close") {
    if (!need(0)) return false;
    event.kind = Kind::kClose;
  } else if (name == "joystick_axis") {
    if (!need(3)) return false;
    event.kind = Kind::kJoystickAxis;
    // Any whole number passes as the joystick id; the axis index goes to [b] and the position to
    // [value].
    if (!integer(words[2], event.a, "the joystick id")) return false;
    event.b = AxisNumber(words[3]);
    if (event.b < 0) {
      error = "unknown joystick axis \"" + words[3] + "\" (x y z r u v)";
      return false;
    }
    // Written as !(|v| <= 1) rather than |v| > 1 so that a NaN, which std::from_chars parses from
    // "nan", is refused too; "inf" fails the same test.
    if (!ParseNumber(std::string_view(words[4]), event.value) || !(std::fabs(event.value) <= 1.0)) {
      error = "the axis position must lie in -1..1, not \"" + words[4] + "\"";
      return false;
    }
  } else if (name == "joystick_button") {
    if (!need(3)) return false;
    if (!integer(words[2], event.a, "the joystick id") ||
        !integer(words[3], event.b, "the button"))
      return false;
    // Button numbers stay 1-based in [b]; 0 and 33 fail.
    if (event.b < 1 || event.b > 32) {
      error = "joystick buttons are 1..32";
      return false;
    }
    if (words[4] != "down" && words[4] != "up") {
      error = "a joystick button goes down or up, not \"" + words[4] + "\"";
      return false;
    }
    event.kind = words[4] == "down" ? Kind::kJoystickButtonDown : Kind::kJoystickButtonUp;
  } else if (name == "joystick_pov") {
    if (!need(2)) return false;
    event.kind = Kind::kJoystickPov;
    if (!integer(words[2], event.a, "the joystick id")) return false;
    if (!ParseNumber(std::string_view(words[3]), event.value) ||
        !(event.value == -1.0 || (event.value >= 0.0 && event.value < 360.0))) {
      error = "the hat angle must be -1 or lie in 0..359, not \"" + words[3] + "\"";
      return false;
    }
  } else if (name == "answer") {
    // These three families set their own kind and report their own errors, so they return directly
    // instead of reaching the shared true at the end.
    return ParseAnswer(words, quoted_last, event, error);
  } else if (name == "show") {
    return ParseShow(words, quoted_last, event, error);
  } else if (const DebugCommandForm* form = FindDebugCommand(name)) {
    return ParseDebugCommand(*form, words, quoted_last, event, error);
  } else {
    error = "unknown event \"" + name + "\"";
    return false;
  }
  return true;
}

}  // namespace

// A decimal number wins first, so "7" is key code 7 rather than the digit key, and "256" or "-1"
// give -1. A single letter maps to its upper-case code ("q" gives 81), and any other single
// character fails. A vk_ name counts only when the game constant exists and holds a real.
int ScriptKeyCode(std::string_view name) {
  int code = -1;
  if (ParseNumber(name, code)) return code >= 0 && code <= 255 ? code : -1;
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    return c >= 'A' && c <= 'Z' ? c : -1;
  }
  if (name.starts_with("vk_")) {
    interp::RValue value;
    if (code::FindConstant(name, value) && value.IsReal()) return int(value.real);
  }
  return -1;
}

bool ParseInputScript(std::string_view script, std::vector<ScriptedInput>& events,
                      std::string& error) {
  // [events] is cleared first, so after a failure it holds the events of the lines before the bad
  // one.
  events.clear();
  std::vector<std::string> words;
  int line_number = 0;
  size_t start = 0;
  // The <= also visits the text after the last newline, so a final line without a newline is read;
  // a trailing newline yields one empty line, which is then skipped.
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    const std::string_view line = script.substr(start, end - start);
    start = end + 1;
    // Blank and comment lines are counted too, so the number in an error matches the line's
    // position in the file.
    ++line_number;
    const size_t first = line.find_first_not_of(" \t\r");
    // A # marks a comment only as the first non-blank character; anywhere later it is an ordinary
    // character of a word.
    if (first == std::string_view::npos || line[first] == '#') continue;
    bool quoted_last = false;
    std::string reason;
    if (!SplitWords(line, words, quoted_last, reason)) {
      error = "line " + std::to_string(line_number) + ": " + reason;
      return false;
    }
    ScriptedInput event;
    if (!ParseLine(words, quoted_last, event, reason)) {
      error = "line " + std::to_string(line_number) + ": " + reason;
      return false;
    }
    events.push_back(std::move(event));
  }
  // A stable sort keeps file order within one step: "3 key_up A" written before "3 key_down A"
  // stays before it, while a "1 ..." line from further down moves ahead of both.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.step < b.step; });
  return true;
}

bool LoadInputScript(const std::string& file, std::vector<ScriptedInput>& events,
                     std::string& error) {
  std::string contents;
  // A read failure and a parse failure give differently worded messages; the latter carries the
  // "line N: reason" inside.
  if (!platform::ReadWholeFile(file, contents)) {
    error = "Cannot read the input file \"" + file + "\".";
    return false;
  }
  std::string reason;
  if (!ParseInputScript(contents, events, reason)) {
    error = "Input file \"" + file + "\", " + reason + ".";
    return false;
  }
  return true;
}

}  // namespace vendrel::runtime
