// What the debug window holds and does, apart from drawing it: the game
// controls (run, pause, step, restart, stop), the watches, code to
// execute, the room speed, the information windows and the debug
// messages. The window, the scripted commands and the game loop all act
// through this one session.
#pragma once

#include <string>
#include <vector>

#include "debugger/information.h"
#include "debugger/watches.h"

namespace vendrel::debugger {

// An information window, shown or hidden.
struct InfoWindow {
  bool visible = false;
  std::string text;  // lines ending with CR LF
};

// A window with the local variables of the instance [choice] names.
struct LocalWindow {
  InfoWindow window;
  InstanceChoice choice;
  std::string caption;
};

inline constexpr int kMaxLocalWindows = 100;

// What the paused game waits for: the loop that keeps a paused game alive
// carries it out, since stepping or ending the game from inside a step
// would run a step within a step.
enum class ControlRequest { kNone, kRun, kStep, kStop };

class DebugSession {
 public:
  // Which controls apply: Run and Step to a paused game, Pause to a
  // running one, Restart and Stop to any running game.
  bool CanRun() const;
  bool CanPause() const;
  bool CanStop() const;
  void Run();
  void Pause();
  // Asks for [count] single steps.
  void Step(int count = 1);
  void Restart();
  // Ends a running game at once, a paused one through the paused loop.
  void Stop();
  // The request waiting for the paused loop; a step request counts down.
  ControlRequest TakeRequest();

  WatchList& watches() { return watches_; }
  const WatchList& watches() const { return watches_; }

  // Compiles [code] as a program and runs it for a fresh temporary
  // instance; false when it does not compile. Run-time errors are
  // reported as those of any game code. The code is remembered as the
  // next suggestion.
  bool ExecuteCode(const std::string& code);
  const std::string& last_code() const { return last_code_; }
  // An integer answer becomes the current room's speed; false otherwise.
  bool SetSpeed(const std::string& answer);
  // The current room's speed, 0 without a room.
  int RoomSpeed() const;

  void ShowGlobals();
  void ShowInstances();
  void ShowMessages();
  // Shows the local variables of the instance id or object name
  // [answer] in the first hidden local window, else a new one; null when
  // 100 are open and visible.
  LocalWindow* ShowLocal(const std::string& answer);

  // Appends [text] and an empty line to the messages (the oldest go once
  // they pass a megabyte).
  void AddMessage(const std::string& text);

  // The status panels, the watch values and, with [windows], the text of
  // every visible information window.
  void Refresh(bool windows);
  // The mouse panel alone (the window's timer).
  void RefreshMouse();

  InfoWindow globals;
  InfoWindow instances;
  InfoWindow messages;
  std::vector<LocalWindow> locals;
  std::string frame_rate_text;
  std::string instance_count_text;
  std::string mouse_text = "mouse id: ";

 private:
  WatchList watches_;
  std::string last_code_;
  ControlRequest request_ = ControlRequest::kNone;
  int steps_requested_ = 0;
};

DebugSession& Session();

}  // namespace vendrel::debugger
