// The room, timing, information and game actions: room changes with their
// transition, alarms, sleeping, time lines, messages, ending, restarting,
// saving and loading the game, replacing resources from files, web pages,
// the cursor, full screen, snapshots, effects and CD audio.
#include <algorithm>
#include <cstdint>
#include <string>

#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "resources/game_resources.h"
#include "runtime/actions_support.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

namespace {

using interp::ArgBool;
using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;
using interp::ArgString;
using interp::RValue;

// A room change with the transition the next room shows; the transition is
// set before the change is asked for, whether or not it can be made.
void ChangeRoom(interp::Vm& machine, const char* function, const RValue& transition,
                CInstance* self, CInstance* other, const RValue* room = nullptr) {
  // The transition kind is stored first and stays stored even if the builtin that follows declines
  // the room change.
  Game().transition_kind = ArgInt32(transition);
  if (room != nullptr)
    CallBuiltin(machine, function, self, other, *room);
  else
    CallBuiltin(machine, function, self, other);
}

VENDREL_BUILTIN(ActionPreviousRoom) {
  // args[0] holds the transition only; the builtin chooses the room.
  ChangeRoom(machine, "room_goto_previous", args[0], self, other);
}
VENDREL_BUILTIN(ActionNextRoom) { ChangeRoom(machine, "room_goto_next", args[0], self, other); }
VENDREL_BUILTIN(ActionCurrentRoom) { ChangeRoom(machine, "room_restart", args[0], self, other); }
VENDREL_BUILTIN(ActionAnotherRoom) {
  // The order is reversed here: args[0] is the target room and args[1] the transition.
  ChangeRoom(machine, "room_goto", args[1], self, other, &args[0]);
}

VENDREL_BUILTIN(ActionIfPreviousRoom) {
  // True whenever the current room is not the first in the room order.
  SetBool(result, Game().room != resources::Resources().room_order.First());
}

VENDREL_BUILTIN(ActionIfNextRoom) {
  // True whenever the current room is not the last in the room order.
  SetBool(result, Game().room != resources::Resources().room_order.Last());
}

VENDREL_BUILTIN(ActionSetAlarm) {
  if (self == nullptr) return;
  const int alarm = ArgInt32(args[1]);
  int64_t steps = ArgInt(args[0]);
  // In relative mode the steps are added only to a non-negative alarm value. An alarm at 10 given
  // 5 becomes 15, while an alarm at -1 given 5 becomes 5.
  const int current = self->Alarm(alarm);
  if (interp::ActionRelative() && current >= 0) steps += current;
  // The 64-bit sum is clamped into the int range before it is stored, so large inputs cannot wrap.
  self->SetAlarm(alarm, int(std::clamp<int64_t>(steps, INT32_MIN, INT32_MAX)));
}

VENDREL_BUILTIN(ActionSleep) {
  // When args[1] is true, the screen is redrawn before the pause begins.
  if (ArgBool(args[1])) CallBuiltin(machine, "screen_redraw", self, other);
  CallBuiltin(machine, "sleep", self, other, args[0]);
}

VENDREL_BUILTIN(ActionSetTimeline) {
  if (self == nullptr) return;
  self->timeline_index = ArgInt32(args[0]);
  // The position is reset to args[1] converted through ArgInt, so a fractional start is cut to a
  // whole step.
  self->timeline_position = double(ArgInt(args[1]));
}

VENDREL_BUILTIN(ActionSetTimelinePosition) {
  if (self == nullptr) return;
  // The new position is also converted through ArgInt first, then set directly or added to the
  // current position in relative mode.
  self->timeline_position = RelativeValue(double(ArgInt(args[0])), self->timeline_position);
}

// Called after each dialog action so that input state is cleared once the dialog closes.
void ClearInput(interp::Vm& machine, CInstance* self, CInstance* other) {
  CallBuiltin(machine, "io_clear", self, other);
}

VENDREL_BUILTIN(ActionMessage) {
  CallBuiltin(machine, "show_message", self, other, args[0]);
  ClearInput(machine, self, other);
}

VENDREL_BUILTIN(ActionShowInfo) {
  CallBuiltin(machine, "show_info", self, other);
  ClearInput(machine, self, other);
}

// show_video reports a video it cannot play; without the splash family no
// video can play at all.
VENDREL_BUILTIN(ActionShowVideo) {
  // The show_video builtin is looked up by name at run time. When it is not registered, the error
  // is reported here instead, and input is cleared in both cases.
  if (code::FindBuiltinFunction("show_video") >= 0)
    CallBuiltin(machine, "show_video", self, other, args[0], ArgInt(args[1]) != 0,
                ArgInt(args[2]) != 0);
  else
    interp::ShowRunError("Video file not found (or name too long).", false);
  ClearInput(machine, self, other);
}

VENDREL_BUILTIN(ActionEndGame) { CallBuiltin(machine, "game_end", self, other); }
VENDREL_BUILTIN(ActionRestartGame) { CallBuiltin(machine, "game_restart", self, other); }
VENDREL_BUILTIN(ActionSaveGame) { CallBuiltin(machine, "game_save", self, other, args[0]); }
VENDREL_BUILTIN(ActionLoadGame) { CallBuiltin(machine, "game_load", self, other, args[0]); }

// The checks of the replace actions: the resource must exist and the file
// too.
bool CanReplace(interp::Vm& machine, bool exists, const RValue& file, CInstance* self,
                CInstance* other) {
  // The resource is checked before the file, so a missing resource reports only its own error and
  // the file_exists builtin is not called.
  if (!exists) {
    interp::ShowRunError("Trying to replace non-existing resource.", false);
    return false;
  }
  if (!interp::IsTrue(CallBuiltin(machine, "file_exists", self, other, file))) {
    interp::ShowRunError("File does not exist.", false);
    return false;
  }
  return true;
}

VENDREL_BUILTIN(ActionReplaceSprite) {
  const resources::CSprite* sprite = resources::Resources().sprites.Get(ArgInt32(args[0]));
  if (!CanReplace(machine, sprite != nullptr, args[1], self, other)) return;
  // Only the image file and args[2] come from the action. The collision, transparency, smoothing,
  // preload and origin settings are copied from the existing sprite, so they survive the
  // replacement.
  CallBuiltin(machine, "sprite_replace", self, other, args[0], args[1], args[2], sprite->precise,
              sprite->transparent, sprite->smooth, sprite->preload, sprite->x_origin,
              sprite->y_origin);
}

VENDREL_BUILTIN(ActionReplaceSound) {
  const resources::CSound* sound = resources::Resources().sounds.Get(ArgInt32(args[0]));
  if (!CanReplace(machine, sound != nullptr, args[1], self, other)) return;
  // The sound keeps its existing kind and preload setting; only the file changes.
  CallBuiltin(machine, "sound_replace", self, other, args[0], args[1], sound->kind, sound->preload);
}

VENDREL_BUILTIN(ActionReplaceBackground) {
  const resources::CBackground* background =
      resources::Resources().backgrounds.Get(ArgInt32(args[0]));
  if (!CanReplace(machine, background != nullptr, args[1], self, other)) return;
  // The background keeps its transparency, smoothing and preload settings from the existing
  // resource.
  CallBuiltin(machine, "background_replace", self, other, args[0], args[1], background->transparent,
              background->smooth, background->preload);
}

VENDREL_BUILTIN(ActionWebpage) {
  // In secure mode the action reports an error without opening anything.
  if (Game().secure_mode) {
    interp::ShowRunError("In secure mode you cannot open webpages.", false);
    return;
  }
  // The argument is opened as a document from the game's working directory, and a failed open
  // reports an error.
  if (!platform::OpenDocument(ArgString(args[0]), platform::GameWorkingDirectory()))
    interp::ShowRunError("Failed to open the webpage.", false);
}

VENDREL_BUILTIN(ActionSetCursor) {
  // The cursor sprite is stored in the game state. The window cursor is then set to 0 when args[1]
  // is true, and to -1 otherwise.
  Game().cursor_sprite = ArgInt32(args[0]);
  CallBuiltin(machine, "window_set_cursor", self, other, ArgBool(args[1]) ? 0 : -1);
}

VENDREL_BUILTIN(ActionFullscreen) {
  const int64_t mode = ArgInt(args[0]);
  bool full_screen;
  // Mode 1 forces windowed and mode 2 forces full screen. Any other value toggles the current
  // state read from window_get_fullscreen.
  if (mode == 1)
    full_screen = false;
  else if (mode == 2)
    full_screen = true;
  else
    full_screen = !interp::IsTrue(CallBuiltin(machine, "window_get_fullscreen", self, other));
  CallBuiltin(machine, "window_set_fullscreen", self, other, full_screen);
}

VENDREL_BUILTIN(ActionSnapshot) { CallBuiltin(machine, "screen_save", self, other, args[0]); }

VENDREL_BUILTIN(ActionEffect) {
  const PositionOffset at = RelativeOffset(self);
  // args[5] below 0.5 creates the effect below; anything else, 1 for example, creates it above.
  // The position takes the relative offset, and args[3..4] pass through.
  CallBuiltin(machine, ArgReal(args[5]) < 0.5 ? "effect_create_below" : "effect_create_above", self,
              other, args[0], at.x + ArgReal(args[1]), at.y + ArgReal(args[2]), args[3], args[4]);
}

VENDREL_BUILTIN(ActionCdPlay) { CallBuiltin(machine, "cd_play", self, other, args[0], args[1]); }
VENDREL_BUILTIN(ActionCdStop) { CallBuiltin(machine, "cd_stop", self, other); }
VENDREL_BUILTIN(ActionCdPause) { CallBuiltin(machine, "cd_pause", self, other); }
VENDREL_BUILTIN(ActionCdResume) { CallBuiltin(machine, "cd_resume", self, other); }
// Only the two CD queries forward the builtin's answer as the action result; the other CD actions
// leave the result unset.
VENDREL_BUILTIN(ActionCdPresent) { result = CallBuiltin(machine, "cd_present", self, other); }
VENDREL_BUILTIN(ActionCdPlaying) { result = CallBuiltin(machine, "cd_playing", self, other); }

const code::FunctionTableRow kGameActions[] = {
    {"action_previous_room", 1, ActionPreviousRoom},
    {"action_next_room", 1, ActionNextRoom},
    {"action_current_room", 1, ActionCurrentRoom},
    {"action_another_room", 2, ActionAnotherRoom},
    {"action_if_previous_room", 0, ActionIfPreviousRoom},
    {"action_if_next_room", 0, ActionIfNextRoom},
    {"action_set_alarm", 2, ActionSetAlarm},
    {"action_sleep", 2, ActionSleep},
    {"action_set_timeline", 2, ActionSetTimeline},
    {"action_set_timeline_position", 1, ActionSetTimelinePosition},
    {"action_message", 1, ActionMessage},
    {"action_show_info", 0, ActionShowInfo},
    {"action_show_video", 3, ActionShowVideo},
    {"action_end_game", 0, ActionEndGame},
    {"action_restart_game", 0, ActionRestartGame},
    {"action_save_game", 1, ActionSaveGame},
    {"action_load_game", 1, ActionLoadGame},
    {"action_replace_sprite", 3, ActionReplaceSprite},
    {"action_replace_sound", 2, ActionReplaceSound},
    {"action_replace_background", 2, ActionReplaceBackground},
    {"action_webpage", 1, ActionWebpage},
    {"action_set_cursor", 2, ActionSetCursor},
    {"action_fullscreen", 1, ActionFullscreen},
    {"action_snapshot", 1, ActionSnapshot},
    {"action_effect", 6, ActionEffect},
    {"action_cd_play", 2, ActionCdPlay},
    {"action_cd_stop", 0, ActionCdStop},
    {"action_cd_pause", 0, ActionCdPause},
    {"action_cd_resume", 0, ActionCdResume},
    {"action_cd_present", 0, ActionCdPresent},
    {"action_cd_playing", 0, ActionCdPlaying},
};

}  // namespace

std::span<const code::FunctionTableRow> GameActionRows() { return kGameActions; }

}  // namespace vendrel::runtime
