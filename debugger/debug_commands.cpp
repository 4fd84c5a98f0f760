/*
 * Replays debug-window commands taken from the scripted input queue. CarryOutScriptedCommands
 * decides when the next queued command is due, then copies and pops it. CarryOut calls the
 * matching DebugSession control, watch or window method and echoes each command, and any text it
 * shows, on stderr. The echo helpers label output with a step number read from the game state's
 * step counter.
 */
#include "debugger/debug_commands.h"

#include <cstdio>
#include <vector>

#include "debugger/debug_session.h"
#include "platform/system_services.h"
#include "runtime/game_state.h"
#include "runtime/input.h"

namespace vendrel::debugger {

namespace {

using Kind = runtime::ScriptedInput::Kind;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Echoes the values of the watches from [first] on.
void EchoWatches(int first) {
  // Callers pass the last index after adding one watch, or the count taken before loading, so only
  // those watches are printed.
  const std::vector<Watch>& watches = Session().watches().watches();
  for (size_t i = size_t(first); i < watches.size(); ++i)
    EchoDebug(BeforeNextStep(), watches[i].expression + " = " + watches[i].value);
}

void CarryOut(const runtime::ScriptedInput& command) {
  DebugSession& session = Session();
  // Every echo of one command, including a failure line, carries this one label, taken before the
  // command acts.
  const std::string when = BeforeNextStep();
  switch (command.kind) {
    case Kind::kDebugPause:
      EchoDebug(when, "pause");
      session.Pause();
      break;
    case Kind::kDebugRun:
      EchoDebug(when, "run");
      session.Run();
      break;
    case Kind::kDebugStep:
      EchoDebug(when, "step " + std::to_string(command.a));
      session.Step(command.a);
      break;
    case Kind::kDebugRestart:
      EchoDebug(when, "restart");
      session.Restart();
      break;
    case Kind::kDebugStop:
      EchoDebug(when, "stop");
      session.Stop();
      break;
    case Kind::kDebugWatch:
      EchoDebug(when, "watch " + Quoted(command.text));
      session.watches().Add(command.text);
      session.watches().Evaluate();
      // Evaluate runs first so that the new watch is printed with a current value.
      EchoWatches(session.watches().Count() - 1);
      break;
    case Kind::kDebugUnwatch:
      EchoDebug(when, "unwatch " + std::to_string(command.a));
      // The command's number is 1-based and the watch list 0-based: "unwatch 1" deletes the first
      // watch.
      session.watches().Delete(command.a - 1);
      break;
    case Kind::kDebugWatchClear:
      EchoDebug(when, "watch_clear");
      session.watches().Clear();
      break;
    case Kind::kDebugWatchLoad:
    case Kind::kDebugWatchSave: {
      const int first_loaded = session.watches().Count();
      const bool load = command.kind == Kind::kDebugWatchLoad;
      EchoDebug(when, std::string(load ? "watch_load " : "watch_save ") + Quoted(command.text));
      std::string error;
      const bool done = load ? session.watches().Load(command.text, error)
                             : session.watches().Save(command.text, error);
      // A failed load still evaluates and echoes, printing whatever watches stand from
      // [first_loaded] on, possibly none.
      if (!done) EchoDebug(when, "cannot " + std::string(load ? "read " : "write ") +
                                     Quoted(command.text) + ": " + error);
      if (load) {
        session.watches().Evaluate();
        EchoWatches(first_loaded);
      }
      break;
    }
    case Kind::kDebugExecute:
      EchoDebug(when, "execute " + Quoted(command.text));
      if (!session.ExecuteCode(command.text)) EchoDebug(when, "COMPILE ERROR");
      break;
    case Kind::kDebugSpeed:
      EchoDebug(when, "speed " + std::to_string(command.a));
      session.SetSpeed(std::to_string(command.a));
      break;
    case Kind::kDebugShowGlobals:
      EchoDebug(when, "show globals");
      session.ShowGlobals();
      EchoWindowText(session.globals.text);
      break;
    case Kind::kDebugShowInstances:
      EchoDebug(when, "show instances");
      session.ShowInstances();
      EchoWindowText(session.instances.text);
      break;
    case Kind::kDebugShowMessages:
      EchoDebug(when, "show messages");
      session.ShowMessages();
      EchoWindowText(session.messages.text);
      break;
    case Kind::kDebugShowLocal: {
      EchoDebug(when, "show local " + Quoted(command.text));
      const LocalWindow* local = session.ShowLocal(command.text);
      if (local != nullptr) EchoWindowText(local->window.text);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void CarryOutScriptedCommands(bool paused_loop) {
  while (const runtime::ScriptedInput* next = runtime::PeekDebugCommand()) {
    const runtime::GameState& game = runtime::Game();
    if (!paused_loop) {
      // Outside the paused loop a command waits while the game is paused, a room change is
      // pending, or its step lies beyond the next one; with steps_run 4, a command for step 5 runs
      // now and one for step 6 waits.
      if (game.paused || runtime::RoomChangePending() || next->step > game.steps_run + 1) return;
    }
    // Copied first, so that CarryOut works on its own copy rather than on the queue's entry after
    // it is popped.
    const runtime::ScriptedInput command = *next;
    runtime::PopDebugCommand();
    CarryOut(command);
    // These four leave work for the paused loop, so the loop returns to carry it out before any
    // further command is taken.
    if (paused_loop && (command.kind == Kind::kDebugRun || command.kind == Kind::kDebugStep ||
                        command.kind == Kind::kDebugStop || command.kind == Kind::kDebugRestart))
      return;
  }
}

void EchoDebug(const std::string& when, const std::string& text) {
  std::fprintf(stderr, "debug %s: %s\n", when.c_str(), platform::Utf8FromCp1252(text).c_str());
  // Flushed at once so that each echo appears even if the process ends right after it.
  std::fflush(stderr);
}

std::string BeforeNextStep() {
  return "before step " + std::to_string(runtime::Game().steps_run + 1);
}

std::string AfterThisStep() {
  // Both labels use steps_run + 1: the step about to run and the step still ending share that
  // number until steps_run advances.
  return "after step " + std::to_string(runtime::Game().steps_run + 1);
}

void EchoWindowText(const std::string& text) {
  // Splits on LF and drops a CR before it, so CR LF lines print one per line; a trailing line
  // break yields no empty last line.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::fprintf(stderr, "debug | %s\n", platform::Utf8FromCp1252(line).c_str());
    start = end + 1;
  }
  std::fflush(stderr);
}

}  // namespace vendrel::debugger
