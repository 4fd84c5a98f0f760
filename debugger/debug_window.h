// The debug window: a window of its own beside the game window, drawn
// with Dear ImGui like the dialogs (dialogs/tool_dialog.h). A menu and a tool bar with the game controls and the watch
// commands, the watch grid, a status bar with the frame rate, the
// instance count and the instance under the mouse, and the information
// windows floating inside it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vendrel::dialogs {
class ToolDialog;
}

namespace vendrel::debugger {

class DebugSession;
struct InfoWindow;

class DebugWindow {
 public:
  // Opens the window when a person can use it: a display (not headless,
  // not in memory) and the game's drawing device. Null otherwise.
  static std::unique_ptr<DebugWindow> Open();
  ~DebugWindow();
  DebugWindow(const DebugWindow&) = delete;
  DebugWindow& operator=(const DebugWindow&) = delete;

  // Whether input waits for the window.
  bool HasInput() const;
  // Takes the window's input, draws it for [session] and carries out what
  // was asked for, once the frame is drawn (code, dialogs and file
  // choosers never run inside it).
  void Update(DebugSession& session);
  // The window's close button was pressed.
  bool CloseRequested() const { return close_requested_; }

 private:
  DebugWindow() = default;
  // The window's frame for one session, as the tool dialog draws it.
  class SessionFrame;
  // An input query inside the window: a caption, a prompt, a text field;
  // [answer] runs with the text when OK is chosen.
  struct Query {
    std::string caption;
    std::string prompt;
    std::string text;  // UTF-8
    std::function<void(const std::string&)> answer;
    bool opened = false;
  };

  void Build(DebugSession& session, int width, int height);
  void BuildMenu(DebugSession& session);
  void BuildToolBar(DebugSession& session);
  void BuildWatchGrid(DebugSession& session, float height);
  void BuildStatusBar(const DebugSession& session);
  void BuildInformationWindows(DebugSession& session);
  void BuildQuery();
  void BuildMessage();
  void HandleShortcuts(DebugSession& session);

  // The commands of the menu, tool bar and shortcuts.
  void AskAddWatch(DebugSession& session);
  void AskChangeWatch(DebugSession& session);
  void DeleteWatch(DebugSession& session);
  void AskExecuteCode(DebugSession& session);
  void AskSpeed(DebugSession& session);
  void AskLocalVariables(DebugSession& session);
  void LoadWatches(DebugSession& session);
  void SaveWatches(DebugSession& session);
  void Ask(const std::string& caption, const std::string& prompt, const std::string& text,
           std::function<void(const std::string&)> answer);
  void Later(std::function<void()> action) { later_.push_back(std::move(action)); }

  std::unique_ptr<dialogs::ToolDialog> dialog_;
  bool close_requested_ = false;
  int selected_row_ = 0;
  Query query_;
  std::string message_;  // a message box to show, "" for none
  bool message_opened_ = false;
  std::vector<std::function<void()>> later_;
};

}  // namespace vendrel::debugger
