#include "debugger/debugger.h"

#include <chrono>
#include <memory>
#include <thread>

#include "debugger/debug_commands.h"
#include "debugger/debug_session.h"
#include "debugger/debug_window.h"
#include "runtime/game_loop.h"
#include "runtime/game_state.h"
#include "runtime/hooks.h"
#include "runtime/input.h"

namespace vendrel::debugger {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimerInterval = std::chrono::milliseconds(50);

struct DebuggerState {
  bool running = false;
  std::unique_ptr<DebugWindow> window;
  Clock::time_point last_tick;
  // In the loop of a paused game, outside any step.
  bool in_paused_loop = false;
  // Message processing of the debugger is under way (game code it runs
  // may process messages again).
  bool busy = false;
};

DebuggerState& State() {
  static DebuggerState state;
  return state;
}

// The game loop's refresh after every step.
void RefreshAfterStep() {
  DebuggerState& state = State();
  DebugSession& session = Session();
  session.Refresh(state.window != nullptr);
  if (state.window != nullptr) return;
  for (const Watch& watch : session.watches().watches())
    EchoDebug(AfterThisStep(), watch.expression + " = " + watch.value);
}

// Draws the window: at every tick of its timer, and at once when it has
// input to answer.
void UpdateWindow(bool force) {
  DebuggerState& state = State();
  if (state.window == nullptr) return;
  const Clock::time_point now = Clock::now();
  if (!force && !state.window->HasInput() && now - state.last_tick < kTimerInterval) return;
  state.last_tick = now;
  Session().RefreshMouse();
  state.window->Update(Session());
  if (state.window->CloseRequested()) Session().Stop();
}

void ProcessDebugMessages() {
  DebuggerState& state = State();
  if (state.busy) return;
  state.busy = true;
  CarryOutScriptedCommands(state.in_paused_loop);
  UpdateWindow(false);
  state.busy = false;
}

// Whether a person can answer while the game is paused: the window is
// there and no input script plays.
bool PersonPresent() { return State().window != nullptr && !runtime::InputScripted(); }

// Keeps a paused game alive until it runs again or ends.
void RunWhilePaused() {
  DebuggerState& state = State();
  runtime::GameState& game = runtime::Game();
  UpdateWindow(true);
  while (game.running && game.paused) {
    // A request still under way (the rest of a step count) comes first.
    ControlRequest request = Session().TakeRequest();
    if (request == ControlRequest::kNone) {
      state.in_paused_loop = true;
      if (runtime::Hooks().process_messages != nullptr) runtime::Hooks().process_messages();
      state.in_paused_loop = false;
      request = Session().TakeRequest();
    }
    switch (request) {
      case ControlRequest::kRun:
        return;
      case ControlRequest::kStep:
        runtime::SingleStep();
        UpdateWindow(true);
        continue;
      case ControlRequest::kStop:
        runtime::StopGame();
        return;
      case ControlRequest::kNone:
        break;
    }
    if (PersonPresent()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (runtime::PeekDebugCommand() == nullptr) {
      // Nobody can press Run: the game goes on.
      EchoDebug(BeforeNextStep(), "no more commands, run");
      return;
    }
  }
}

}  // namespace

void StartDebugger() {
  DebuggerState& state = State();
  state.running = true;
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  hooks.refresh_debug_window = RefreshAfterStep;
  hooks.debug_window_messages = ProcessDebugMessages;
  state.window = DebugWindow::Open();
  state.last_tick = Clock::now();
}

bool DebuggerRunning() { return State().running; }

bool RunDebuggedGame() {
  runtime::GameState& game = runtime::Game();
  for (;;) {
    const bool aborted = runtime::RunGame();
    if (!game.running) return aborted;
    RunWhilePaused();
    if (!game.running) return game.pending_room_change == runtime::kAbortGame;
  }
}

void CloseDebugger() {
  DebuggerState& state = State();
  state.window.reset();
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  hooks.refresh_debug_window = nullptr;
  hooks.debug_window_messages = nullptr;
  state.running = false;
}

}  // namespace vendrel::debugger
