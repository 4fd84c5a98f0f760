/*
 * Implements the debug session as one process-wide object. Its controls either act on the game
 * state at once or leave a ControlRequest, which the loop that keeps a paused game alive collects
 * through TakeRequest. Each control first checks CanRun, CanPause or CanStop against the game's
 * running and paused flags, so a control that does not apply does nothing. The information windows
 * keep their own text, which Refresh rebuilds while they are visible, and the message text is
 * trimmed to a byte limit.
 */
#include "debugger/debug_session.h"

#include <charconv>
#include <memory>

#include "code/code.h"
#include "code/errors.h"
#include "interpreter/run_code.h"
#include "runtime/game_loop.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"
#include "runtime/room_state.h"

namespace vendrel::debugger {

namespace {

constexpr size_t kMaxMessageBytes = size_t(1) << 20;

}  // namespace

bool DebugSession::CanRun() const { return runtime::Game().running && runtime::Game().paused; }
bool DebugSession::CanPause() const { return runtime::Game().running && !runtime::Game().paused; }
bool DebugSession::CanStop() const { return runtime::Game().running; }

void DebugSession::Run() {
  if (CanRun()) request_ = ControlRequest::kRun;
}

void DebugSession::Pause() {
  if (CanPause()) runtime::PauseGame();
}

void DebugSession::Step(int count) {
  // Counts below one are ignored, so steps_requested_ is at least one while a step request is set.
  if (!CanRun() || count < 1) return;
  request_ = ControlRequest::kStep;
  steps_requested_ = count;
}

void DebugSession::Restart() {
  if (!CanStop()) return;
  runtime::Game().pending_room_change = runtime::kRestartGame;
  // A paused game must run again to carry the restart out.
  if (runtime::Game().paused) request_ = ControlRequest::kRun;
}

void DebugSession::Stop() {
  if (!CanStop()) return;
  if (runtime::Game().paused) {
    request_ = ControlRequest::kStop;
  } else {
    runtime::StopGame();
  }
}

ControlRequest DebugSession::TakeRequest() {
  const ControlRequest request = request_;
  // A step request of 3 returns kStep three times: counts 2 and 1 keep the request, and on the
  // third call the count reaches 0 and the request is cleared.
  if (request == ControlRequest::kStep && --steps_requested_ > 0) return request;
  request_ = ControlRequest::kNone;
  return request;
}

bool DebugSession::ExecuteCode(const std::string& code_text) {
  last_code_ = code_text;
  code::CCode code(code_text, /*expression=*/false);
  if (!code.Compile()) {
    // The pending flag is cleared at once, so that later errors of game code can still be
    // reported.
    code::Errors().pending = false;
    return false;
  }
  // The code runs with a new instance as both self and other, and that instance is freed when the
  // function returns.
  auto temporary = std::make_unique<runtime::CInstance>();
  interp::RValue result;
  interp::RunCode(temporary.get(), temporary.get(), code, result);
  return true;
}

bool DebugSession::SetSpeed(const std::string& answer) {
  int speed = 0;
  const char* end = answer.data() + answer.size();
  auto [stop, problem] = std::from_chars(answer.data(), end, speed);
  runtime::CRunRoom* room = runtime::CurrentRoom();
  // Only a whole integer is accepted: "30" sets 30, while "30x", an empty answer or a game without
  // a room give false and change nothing.
  if (answer.empty() || problem != std::errc() || stop != end || room == nullptr) return false;
  room->data.speed = speed;
  return true;
}

int DebugSession::RoomSpeed() const {
  const runtime::CRunRoom* room = runtime::CurrentRoom();
  return room != nullptr ? room->data.speed : 0;
}

void DebugSession::ShowGlobals() {
  globals.visible = true;
  globals.text = GlobalVariablesText();
}

void DebugSession::ShowInstances() {
  instances.visible = true;
  instances.text = AllInstancesText();
}

void DebugSession::ShowMessages() { messages.visible = true; }

LocalWindow* DebugSession::ShowLocal(const std::string& answer) {
  LocalWindow* local = nullptr;
  // A hidden window is reused before a new one is appended, which keeps the list at most
  // kMaxLocalWindows long.
  for (LocalWindow& candidate : locals) {
    if (!candidate.window.visible) {
      local = &candidate;
      break;
    }
  }
  if (local == nullptr) {
    if (int(locals.size()) >= kMaxLocalWindows) return nullptr;
    local = &locals.emplace_back();
  }
  local->choice = ChoiceFromAnswer(answer);
  local->caption = "Local Variables for " + answer;
  local->window.visible = true;
  local->window.text = LocalVariablesText(local->choice);
  return local;
}

void DebugSession::AddMessage(const std::string& text) {
  messages.text += text + "\r\n\r\n";
  if (messages.text.size() <= kMaxMessageBytes) return;
  // Whole lines go, the oldest first.
  const size_t cut = messages.text.find('\n', messages.text.size() - kMaxMessageBytes);
  messages.text.erase(0, cut == std::string::npos ? messages.text.size() : cut + 1);
}

void DebugSession::Refresh(bool windows) {
  frame_rate_text = FrameRateText();
  instance_count_text = InstanceCountText();
  RefreshMouse();
  watches_.Evaluate();
  if (!windows) return;
  if (globals.visible) globals.text = GlobalVariablesText();
  for (LocalWindow& local : locals)
    if (local.window.visible) local.window.text = LocalVariablesText(local.choice);
  if (instances.visible) instances.text = AllInstancesText();
}

void DebugSession::RefreshMouse() { mouse_text = MouseInstanceText(); }

DebugSession& Session() {
  static DebugSession session;
  return session;
}

}  // namespace vendrel::debugger
