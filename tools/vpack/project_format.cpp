/*
 * Maps the stored forms of game resources to and from the names used in a project's JSON.
 * Enumerations are written by name when they are in range and as numbers otherwise. The settings
 * fields are reached through static tables of member pointers, keyed by their game.json names.
 * DefaultAction, DefaultArgumentKinds and DefaultBoundingBox supply the values a reader falls back
 * on when the project leaves fields out. KindSlots resolves name references to slot indices, and
 * Index must run after the slots are filled and before ReferenceName is used.
 */
#include "tools/vpack/project_format.h"

#include <cctype>

#include "tools/vpack/action_shapes.h"

namespace vendrel::vpack {

using resources::GameSettings;

Json EnumJson(int32_t value, const std::vector<std::string>& names) {
  // An index inside the list gives its name and anything else stays a number, so with
  // kPathKindNames a 1 becomes "smooth" while 5 and -1 stay 5 and -1.
  if (value >= 0 && size_t(value) < names.size()) return names[size_t(value)];
  return value;
}

int32_t EnumValue(Fields& fields, const Json& value, const std::string& field,
                  const std::vector<std::string>& names) {
  // This is the inverse of EnumJson. A string is matched exactly against the names, and any other
  // value goes through AsInt, so a number written for an out-of-range value reads back unchanged.
  // An unknown string never reaches AsInt, because Fail throws.
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == text) return int32_t(i);
    std::string known;
    // Builds a list such as "straight, smooth" for the error message.
    for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
    fields.Fail(field, "unknown value \"" + text + "\" (known: " + known + ")");
  }
  return fields.AsInt(value, field);
}

std::span<const BoolSetting> BoolSettings() {
  // The static storage keeps the returned span valid for the whole program. Each name is the key
  // the setting has in game.json.
  static const BoolSetting kRows[] = {
      {"full_screen", &GameSettings::FullScreen},
      {"interpolate", &GameSettings::Interpolate},
      {"no_border", &GameSettings::NoBorder},
      {"show_cursor", &GameSettings::ShowCursor},
      {"allow_resize", &GameSettings::AllowResize},
      {"stay_on_top", &GameSettings::StayOnTop},
      {"set_resolution", &GameSettings::SetResolution},
      {"no_buttons", &GameSettings::NoButtons},
      {"vsync", &GameSettings::VSync},
      {"key_full_screen", &GameSettings::KeyFullScreen},
      {"key_game_info", &GameSettings::KeyGameInfo},
      {"key_end_game", &GameSettings::KeyEndGame},
      {"key_save_load", &GameSettings::KeySaveLoad},
      {"freeze_on_lose_focus", &GameSettings::FreezeOnLoseFocus},
      {"show_progress_bar", &GameSettings::ShowProgressBar},
      {"loading_image_transparent", &GameSettings::LoadingImageTransparent},
      {"scale_progress_bar", &GameSettings::ScaleProgressBar},
      {"show_errors", &GameSettings::ShowErrors},
      {"write_error_log", &GameSettings::WriteErrorLog},
      {"abort_on_error", &GameSettings::AbortOnError},
      {"uninitialized_is_zero", &GameSettings::UninitializedIsZero},
  };
  return kRows;
}

std::span<const IntSetting> IntSettings() {
  // The third member is true only for window_color in this table.
  static const IntSetting kRows[] = {
      {"scaling", &GameSettings::Scaling, false},
      {"window_color", &GameSettings::WindowColor, true},
      {"color_depth", &GameSettings::ColorDepth, false},
      {"resolution", &GameSettings::Resolution, false},
      {"frequency", &GameSettings::Frequency, false},
      {"priority", &GameSettings::Priority, false},
      {"loading_image_alpha", &GameSettings::LoadingImageAlpha, false},
  };
  return kRows;
}

std::span<const ImageSetting> ImageSettings() {
  static const ImageSetting kRows[] = {
      {"progress_back_image", &GameSettings::ProgressBackImage},
      {"progress_front_image", &GameSettings::ProgressFrontImage},
      {"loading_image", &GameSettings::LoadingImage},
  };
  return kRows;
}

resources::CAction DefaultAction(int32_t kind, const std::string& function_name) {
  resources::CAction action;
  // A "code" kind starts from the code action the resources library builds, with empty code.
  if (kind == resources::kActionCode) {
    action = resources::CAction::MakeCodeAction("");
  } else {
    action.kind = kind;
    if (kind == resources::kActionVariable) {
      // As the editor stores a "set variable" action: it may choose its
      // instances and add to the variable.
      action.first_id = 1;
      // These values match how the editor stores a "set variable" action, as the existing comment
      // says. They are kept as they are.
      action.second_id = 611;
      action.applies_to_settable = true;
      action.may_be_relative = true;
    }
  }
  action.function_name = function_name;
  // The function name is recorded even on an early return. Without a name, or when the execution
  // type is already set, no function call is configured.
  if (function_name.empty() || action.execution_type != resources::kExecuteNothing)
    return action;
  action.execution_type = resources::kExecuteFunction;
  // Only normal actions look up a shape. A name with no known shape keeps the default flags and
  // zero argument kinds.
  if (kind != resources::kActionNormal) return action;
  if (const ActionShape* shape = FindActionShape(function_name)) {
    action.is_question = shape->question;
    action.may_be_relative = shape->may_be_relative;
    action.applies_to_settable = true;
    const std::string_view kinds = shape->argument_kinds;
    // Each character of the shape's kind string becomes one argument kind, so a shape with three
    // characters gives kind_count 3.
    action.kind_count = int32_t(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
      action.argument_kinds[i] = ArgumentKindCode(kinds[i]);
  }
  return action;
}

std::array<int32_t, resources::CAction::kMaxArguments> DefaultArgumentKinds(
    const resources::CAction& defaults, int32_t count) {
  std::array<int32_t, resources::CAction::kMaxArguments> kinds{};
  // The loop copies the smaller of count and the defaults' kind_count and leaves the rest at zero.
  // With count 3 and kind_count 2 the result is {k0, k1, 0, ...}, and a zero or negative count
  // gives all zeros.
  for (int32_t i = 0; i < count && i < defaults.kind_count; ++i)
    kinds[size_t(i)] = defaults.argument_kinds[size_t(i)];
  return kinds;
}

std::array<int32_t, 4> DefaultBoundingBox(const resources::CSprite& sprite) {
  // The box is computed on a copy, so the caller's sprite keeps its stored box. Only the fields
  // copied here feed ComputeBoundingBox.
  resources::CSprite copy;
  copy.width = sprite.width;
  copy.height = sprite.height;
  copy.transparent = sprite.transparent;
  // Manual mode has no box to derive, so it falls back to the full-image box.
  copy.bbox_mode = sprite.bbox_mode == resources::kBoundingBoxManual
                       ? resources::kBoundingBoxFullImage
                       : sprite.bbox_mode;
  copy.frames = sprite.frames;
  copy.ComputeBoundingBox();
  return {copy.bbox_left, copy.bbox_top, copy.bbox_right, copy.bbox_bottom};
}

void KindSlots::Index() {
  // emplace never overwrites an entry, so the lowest existing index wins for each name, and slots
  // that do not exist are skipped.
  first_index.clear();
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].exists) first_index.emplace(slots[i].name, int(i));
}

std::optional<std::string> KindSlots::ReferenceName(int32_t index) const {
  // The reference is written by name only if that name resolves back to this index. If slots 0 and
  // 1 are both "a", ReferenceName(1) is empty and index 1 is written as a number.
  if (index < 0 || size_t(index) >= slots.size() || !slots[size_t(index)].exists)
    return std::nullopt;
  const std::string& name = slots[size_t(index)].name;
  auto found = first_index.find(name);
  if (found == first_index.end() || found->second != index) return std::nullopt;
  return name;
}

bool IsValidStem(const std::string& stem) {
  // Stems are 1 to 100 characters long. The unsigned char cast keeps bytes above 0x7F from
  // reaching isalnum as negative values.
  if (stem.empty() || stem.size() > 100) return false;
  for (char c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

std::string FoldCase(const std::string& text) {
  std::string folded = text;
  // Lowering is applied one byte at a time, so only single-byte letters change.
  for (char& c : folded) c = char(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace vendrel::vpack
