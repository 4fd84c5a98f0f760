/*
 * Builds the text the debug window shows: the status bar strings, the global and local variable
 * listings, and the table of all instances. Each reading walks the current room's active instances
 * and skips destroyed ones, so it finds nothing when there is no room. Variable listings are built
 * from VariableLine entries in groups of built-in variables, with kSeparatorLine between groups
 * and user variables last. ChoiceFromAnswer turns typed text into the InstanceChoice that
 * LocalVariablesText looks up.
 */
#include "debugger/information.h"

#include <charconv>
#include <initializer_list>
#include <memory>

#include "code/variable_names.h"
#include "debugger/value_text.h"
#include "interpreter/builtin_variables.h"
#include "interpreter/vm.h"
#include "resources/game_resources.h"
#include "resources/object.h"
#include "runtime/collision.h"
#include "runtime/game_state.h"
#include "runtime/room_state.h"

namespace vendrel::debugger {

namespace {

using runtime::CInstance;

// Variable lines of built-in variables read for [instance]; a name the
// registry lacks is left out.
void AddBuiltinLines(std::string& text, CInstance* instance,
                     std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const int id = code::FindBuiltinVariable(name);
    interp::RValue value;
    // A name that isn't registered, or that GetBuiltin fails to read for this instance, is skipped
    // rather than listed with an empty value.
    if (id < 0 || !interp::GetBuiltin(id, instance, 0, value)) continue;
    text += VariableLine(name, value);
  }
}

void AddUserLines(std::string& text, const interp::CVariableList& variables) {
  for (const interp::RVariable& variable : variables.variables())
    text += VariableLine(code::VariableName(variable.id), variable.value);
}

template <class Visit>
void ForEachLiveInstance(Visit visit) {
  runtime::CRunRoom* room = runtime::CurrentRoom();
  if (room == nullptr) return;
  for (int i = 0; i < room->ActiveCount(); ++i) {
    CInstance* instance = room->ActiveAt(i);
    // Destroyed instances may still be in the active list, so they are filtered out here for every
    // reading.
    if (!instance->destroyed) visit(*instance);
  }
}

}  // namespace

std::string FrameRateText() { return std::to_string(runtime::Game().fps) + " fps"; }

std::string InstanceCountText() {
  int count = 0;
  ForEachLiveInstance([&](CInstance&) { ++count; });
  return std::to_string(count) + " inst";
}

std::string MouseInstanceText() {
  const runtime::InputState& input = runtime::Input();
  int found = -1;
  ForEachLiveInstance([&](CInstance& instance) {
    // No break is possible inside the visitor, so when instances overlap, the last hit in active
    // order is the one reported.
    if (runtime::PointTest(instance, input.mouse_x, input.mouse_y, true)) found = instance.id;
  });
  // When nothing is under the mouse, the text is just the label with no number.
  return found < 0 ? "mouse id: " : "mouse id: " + std::to_string(found);
}

std::string GlobalVariablesText() {
  // GetBuiltin needs an instance, so these variables are read through a freshly made one, which is
  // freed when the function returns.
  auto temporary = std::make_unique<CInstance>();
  std::string text;
  AddBuiltinLines(text, temporary.get(),
                  {"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
                   "keyboard_lastkey", "keyboard_lastchar", "keyboard_string"});
  text += kSeparatorLine;
  AddBuiltinLines(text, temporary.get(),
                  {"score", "lives", "health", "room", "room_width", "room_height", "room_speed",
                   "room_persistent", "cursor_sprite"});
  text += kSeparatorLine;
  AddBuiltinLines(text, temporary.get(),
                  {"working_directory", "temp_directory", "secure_mode", "error_occurred",
                   "error_last"});
  text += kSeparatorLine;
  AddUserLines(text, interp::TheVm().globals);
  return text;
}

InstanceChoice ChoiceFromAnswer(const std::string& answer) {
  InstanceChoice choice;
  int id = 0;
  const char* end = answer.data() + answer.size();
  auto [stop, problem] = std::from_chars(answer.data(), end, id);
  // Only a whole non-empty string of digits counts as an id. "12" picks id 12, while "12a" and ""
  // are treated as object names.
  if (!answer.empty() && problem == std::errc() && stop == end) {
    choice.id = id;
  } else {
    choice.name = answer;
  }
  return choice;
}

std::string LocalVariablesText(const InstanceChoice& choice) {
  CInstance* chosen = nullptr;
  ForEachLiveInstance([&](CInstance& instance) {
    // The first match in active order wins, and later instances are not compared.
    if (chosen != nullptr) return;
    // A non-negative id matches by instance id. Otherwise the instance matches if it has an object
    // index that exists and that object's name equals the chosen name.
    const bool matches = choice.id >= 0
                             ? instance.id == choice.id
                             : resources::Resources().objects.Exists(instance.object_index) &&
                                   resources::Resources().objects.Name(instance.object_index) ==
                                       choice.name;
    if (matches) chosen = &instance;
  });
  if (chosen == nullptr) return "NO SUCH INSTANCE EXISTS";
  std::string text;
  AddBuiltinLines(text, chosen,
                  {"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
                   "gravity_direction"});
  text += kSeparatorLine;
  AddBuiltinLines(text, chosen,
                  {"id", "object_index", "sprite_index", "image_index", "image_single",
                   "image_speed", "mask_index", "solid", "visible", "persistent", "depth"});
  text += kSeparatorLine;
  AddBuiltinLines(text, chosen, {"path_index", "path_position", "path_orientation", "path_scale"});
  text += kSeparatorLine;
  AddUserLines(text, chosen->variables);
  return text;
}

std::string AllInstancesText() {
  std::string text =
      "   Id     Object Name    Sprite Name\r\n____________________________________\r\n";
  const resources::GameResources& resources = resources::Resources();
  // Right-aligned in [width] characters, longer texts whole.
  auto column = [](std::string field, size_t width) {
    // Id 7 in a column 6 wide becomes "     7". A name longer than 14 characters is kept whole and
    // pushes the rest of its row to the right.
    if (field.size() < width) field.insert(0, width - field.size(), ' ');
    return field;
  };
  ForEachLiveInstance([&](CInstance& instance) {
    // Rows end with CRLF like the header. ShownLines removes the CRs when the window shows the
    // text.
    text += column(std::to_string(instance.id), 6) + ' ' +
            column(resources.objects.Name(instance.object_index), 14) + ' ' +
            column(resources.sprites.Name(instance.sprite_index), 14) + "\r\n";
  });
  return text;
}

}  // namespace vendrel::debugger
