// Errors shown to the player: a message box (or its default when headless)
// and "game_errors.log", with the run-time error's context (action, event,
// object or time line) and the abort of the game that a fatal error or the
// player asks for. The message itself is recorded by code/errors.h.
#pragma once

#include <string>
#include <string_view>

namespace vendrel::interp {

// How errors are shown; the runner copies these from the game settings.
struct ErrorOptions {
  bool abort_on_error = false;
  bool show_errors = true;
  bool write_error_log = true;
};

ErrorOptions& ErrorSettings();

// Where a run-time error happened, set by whoever runs actions and events.
// An event type of kTimeLineEvent means a time-line moment: the object index
// is then the time line's index and the event number the moment's step.
inline constexpr int kTimeLineEvent = 100000;

struct RunErrorContext {
  int object_index = -1;
  int event_type = 0;
  int event_number = 0;
  int action_index = 0;  // 0-based
};

RunErrorContext& ErrorContext();

// Services the game runtime provides once it exists. Each may stay empty:
// a missing name reads "<undefined>", a missing abort handler only sets
// the aborting flag.
struct ErrorHooks {
  // The name of an object or a time line, or "" when there is none.
  std::string (*object_name)(int object_index) = nullptr;
  std::string (*time_line_name)(int time_line_index) = nullptr;
  // The name of an event, such as "Step Event".
  std::string (*event_name)(int event_type, int event_number) = nullptr;
  // Sets the pending room change to -400, which ends the game.
  void (*request_abort)() = nullptr;
};

ErrorHooks& ErrorCallbacks();

// The pending room change that an abort requests.
inline constexpr int kAbortRoomChange = -400;

// Shows and logs [message]; [abort] (or the AbortOnError setting, or the
// player's choice) aborts the game.
void ShowError(std::string_view message, bool abort);
// Prefixes the run-time error context ("ERROR in ... action number ...") and
// shows the message; fatal errors abort the game.
void ShowRunError(std::string_view message, bool fatal);

}  // namespace vendrel::interp
