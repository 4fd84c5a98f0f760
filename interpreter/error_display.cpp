/*
 * Shows, logs and records an error, and builds the text of a run-time error from its context.
 * ShowRunError prefixes the action, event and object (or time line and step) and passes the text
 * to ShowError, which applies the options, writes the log, records the message in code::Errors()
 * and starts an abort when needed. The options, context and hooks are function-local statics, made
 * on first use and shared by every caller.
 */
#include "interpreter/error_display.h"

#include "code/errors.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace vendrel::interp {

namespace {

constexpr const char* kLogFile = "game_errors.log";
const std::string kUndefined = "<undefined>";

// A missing hook and an empty name both give "<undefined>".
std::string NameOrUndefined(std::string (*hook)(int), int index) {
  if (hook == nullptr) return kUndefined;
  std::string name = hook(index);
  return name.empty() ? kUndefined : name;
}

}  // namespace

ErrorOptions& ErrorSettings() {
  static ErrorOptions options;
  return options;
}

RunErrorContext& ErrorContext() {
  static RunErrorContext context;
  return context;
}

ErrorHooks& ErrorCallbacks() {
  static ErrorHooks hooks;
  return hooks;
}

void ShowError(std::string_view message, bool abort) {
  code::ErrorState& state = code::Errors();
  const ErrorOptions& options = ErrorSettings();
  // Once an abort has begun, later errors are neither shown, logged nor recorded.
  if (state.aborting) return;
  if (options.abort_on_error) abort = true;
  if (options.show_errors) {
    int chosen = abort ? platform::ShowMessageBox("Error", message, platform::MessageIcon::Error,
                                                  {"Abort"}, 0)
                       : platform::ShowMessageBox("Error", message, platform::MessageIcon::Error,
                                                  {"Abort", "Ignore"}, 1);
    // Button 0 is "Abort" in both lists, so choosing it aborts even a non-fatal error.
    if (chosen == 0) abort = true;
  }
  if (options.write_error_log) {
    // A failing log file must never disturb the game.
    platform::AppendToFile(kLogFile, std::string(message) + "\r\n\r\n\r\n", !state.log_written);
    state.log_written = true;
  }
  state.last_error = std::string(message);
  state.error_occurred = true;
  if (abort) {
    state.aborting = true;
    if (ErrorCallbacks().request_abort != nullptr) ErrorCallbacks().request_abort();
  }
}

void ShowRunError(std::string_view message, bool fatal) {
  const RunErrorContext& context = ErrorContext();
  const ErrorHooks& hooks = ErrorCallbacks();
  std::string text = fatal ? "FATAL ERROR in\r\n" : "ERROR in\r\n";
  // action_index is 0-based, so index 2 reads "action number 3".
  text += "action number " + std::to_string(context.action_index + 1) + "\r\n";
  if (context.event_type == kTimeLineEvent) {
    text += "at time step " + std::to_string(context.event_number) + "\r\n";
    text += "of time line " + NameOrUndefined(hooks.time_line_name, context.object_index);
  } else {
    std::string event = hooks.event_name != nullptr
                            ? hooks.event_name(context.event_type, context.event_number)
                            : std::string();
    text += "of " + (event.empty() ? kUndefined : event) + "\r\n";
    text += "for object " + NameOrUndefined(hooks.object_name, context.object_index);
  }
  text += ":\r\n\r\n";
  text += message;
  ShowError(text, fatal);
}

}  // namespace vendrel::interp
