/*
 * Draws the debug window with Dear ImGui inside a tool dialog and turns its menu, tool bar, watch
 * grid, shortcuts and popups into calls on a DebugSession. Update wraps the window in a
 * SessionFrame so the tool dialog can call Build for one frame. Build lays out the main window,
 * then the floating information windows, the query popup and the message popup. Commands that need
 * an answer store a Query, and the popup passes the typed text on through Later. Queued actions
 * run only after the frame is drawn, so game code, file choosers and message boxes never run while
 * ImGui is building a frame.
 */
#include "debugger/debug_window.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "debugger/debug_session.h"
#include "dialogs/choosers.h"
#include "dialogs/dialog_fonts.h"
#include "dialogs/modal_session.h"
#include "dialogs/tool_dialog.h"
#include "platform/paths.h"
#include "platform/system_services.h"
#include "platform/tool_window.h"

namespace vendrel::debugger {

namespace {

constexpr const char* kWatchFilter = "Text Files|*.txt|All Files|*.*";
// Windows virtual-key codes of the shortcuts.
constexpr int kDeleteKey = 46;
constexpr int kF4Key = 115;

// Game text is CP1252 and ImGui needs UTF-8, so every game string goes through Shown on its way
// in. Typed converts the other way before an answer reaches the session.
std::string Shown(const std::string& game_text) { return platform::Utf8FromCp1252(game_text); }
std::string Typed(const std::string& utf8) { return platform::HostNameToGame(utf8); }

// Game text as the window shows it: UTF-8, lines ending with LF alone.
std::string ShownLines(const std::string& game_text) {
  std::string text = Shown(game_text);
  // Game text such as the instance table ends its lines with CRLF. Removing the CRs keeps them
  // from showing inside the text.
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// A button that does nothing while [enabled] is false.
bool ToolButton(const char* label, bool enabled) {
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::Button(label);
  ImGui::EndDisabled();
  // SameLine is called after every button, so successive ToolButton calls form a single row.
  ImGui::SameLine();
  return pressed;
}

// A save name without an extension gets ".txt".
std::string WithTextExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  // The dot only counts as an extension when it comes after the last separator. "C:\dir.v2\watch"
  // has its dot before the slash and becomes "C:\dir.v2\watch.txt". "list.txt" is kept as it is.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".txt";
  return name;
}

}  // namespace

// Frame ignores its own drawing and delegates to DebugWindow::Build. The window and session
// references are valid only during the Update call that creates the frame.
class DebugWindow::SessionFrame final : public dialogs::ModalDialog {
 public:
  SessionFrame(DebugWindow& window, DebugSession& session) : window_(window), session_(session) {}
  bool Frame(const dialogs::DialogInput& input, int width, int height) override {
    // The close request is only recorded here. Whoever calls Update reads it through
    // CloseRequested once the frame has finished.
    if (input.close_requested) window_.close_requested_ = true;
    window_.Build(session_, width, height);
    return true;
  }

 private:
  DebugWindow& window_;
  DebugSession& session_;
};

std::unique_ptr<DebugWindow> DebugWindow::Open() {
  platform::ToolWindowOptions options;
  options.caption = "Debug Information";
  options.x = 10;
  options.y = 10;
  options.width = 560;
  options.height = 480;
  options.always_on_top = true;
  std::unique_ptr<dialogs::ToolDialog> dialog = dialogs::ToolDialog::Open(options);
  // If the tool dialog can't be opened there is no window at all, and the caller receives null.
  if (dialog == nullptr) return nullptr;
  std::unique_ptr<DebugWindow> window(new DebugWindow());
  window->dialog_ = std::move(dialog);
  return window;
}

DebugWindow::~DebugWindow() = default;

bool DebugWindow::HasInput() const { return dialog_->HasInput(); }

void DebugWindow::Update(DebugSession& session) {
  SessionFrame frame(*this, session);
  dialog_->Update(frame, 0xFFF0F0F0);
  std::vector<std::function<void()>> actions;
  // Swapping the queue out before running it means an action that calls Later adds to a fresh
  // queue. That new action runs at the next Update, and the loop never iterates a vector that is
  // growing.
  actions.swap(later_);
  for (const auto& action : actions) action();
}

void DebugWindow::Build(DebugSession& session, int width, int height) {
  ImGui::PushFont(dialogs::DialogFont({"Arial", 14, false, false}));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoSavedSettings;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(float(width), float(height)));
  ImGui::Begin("Debug Information", nullptr, flags);
  BuildMenu(session);
  BuildToolBar(session);
  ImGui::NewLine();
  // The status bar's height is reserved before the grid is laid out, so the grid takes all the
  // remaining space and the status bar still fits below it.
  const float status_height = ImGui::GetFrameHeightWithSpacing();
  BuildWatchGrid(session, ImGui::GetContentRegionAvail().y - status_height);
  BuildStatusBar(session);
  ImGui::End();
  // These windows and popups are built after End, so they become separate ImGui windows rather
  // than children of the main window.
  BuildInformationWindows(session);
  BuildQuery();
  BuildMessage();
  // Shortcuts are handled last so they see this frame's query and message state. A popup opened in
  // this frame therefore already blocks them.
  HandleShortcuts(session);
  ImGui::PopFont();
}

void DebugWindow::BuildMenu(DebugSession& session) {
  if (!ImGui::BeginMenuBar()) return;
  if (ImGui::BeginMenu("Run")) {
    if (ImGui::MenuItem("Run", "Ctrl+Alt+R", false, session.CanRun())) session.Run();
    if (ImGui::MenuItem("Pause", "Ctrl+Alt+P", false, session.CanPause())) session.Pause();
    if (ImGui::MenuItem("Step", "Ctrl+Alt+S", false, session.CanRun())) session.Step();
    ImGui::Separator();
    if (ImGui::MenuItem("Restart", "Ctrl+Alt+N", false, session.CanStop())) session.Restart();
    if (ImGui::MenuItem("Stop", "Alt+F4", false, session.CanStop())) session.Stop();
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Watch")) {
    if (ImGui::MenuItem("Add", "Ctrl+A")) AskAddWatch(session);
    if (ImGui::MenuItem("Change", "Ctrl+H")) AskChangeWatch(session);
    if (ImGui::MenuItem("Delete", "Delete")) DeleteWatch(session);
    // Clear acts at once, without a query. It has no confirmation and is not deferred.
    if (ImGui::MenuItem("Clear", "Ctrl+C")) session.watches().Clear();
    ImGui::Separator();
    if (ImGui::MenuItem("Load ...", "Ctrl+L")) LoadWatches(session);
    if (ImGui::MenuItem("Save ...", "Ctrl+S")) SaveWatches(session);
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Tools")) {
    if (ImGui::MenuItem("Execute Code ...", "Ctrl+E")) AskExecuteCode(session);
    if (ImGui::MenuItem("Set Speed ...")) AskSpeed(session);
    ImGui::Separator();
    if (ImGui::MenuItem("Show Global Variables")) session.ShowGlobals();
    if (ImGui::MenuItem("Show Local Variables")) AskLocalVariables(session);
    if (ImGui::MenuItem("Show Instances")) session.ShowInstances();
    if (ImGui::MenuItem("Show Messages")) session.ShowMessages();
    ImGui::EndMenu();
  }
  ImGui::EndMenuBar();
}

void DebugWindow::BuildToolBar(DebugSession& session) {
  if (ToolButton("Run", session.CanRun())) session.Run();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Run or resume the game");
  if (ToolButton("Pause", session.CanPause())) session.Pause();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Pause the game");
  if (ToolButton("Step", session.CanRun())) session.Step();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Take a single step");
  if (ToolButton("Restart", session.CanStop())) session.Restart();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Restart the game");
  if (ToolButton("Stop", session.CanStop())) session.Stop();
  // Run, Pause, Step, Restart and Stop use the same CanRun, CanPause and CanStop tests as the Run
  // menu, so both controls are enabled in the same states.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Ends the game");
  ImGui::TextDisabled("|");
  ImGui::SameLine();
  if (ToolButton("Add", true)) AskAddWatch(session);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Add an expression to watch");
  if (ToolButton("Change", true)) AskChangeWatch(session);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Change the selected watch expression");
  if (ToolButton("Delete", true)) DeleteWatch(session);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Delete the selected watch expression");
  if (ToolButton("Clear", true)) session.watches().Clear();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Clear all watch expressions");
}

void DebugWindow::BuildWatchGrid(DebugSession& session, float height) {
  const std::vector<Watch>& watches = session.watches().watches();
  // The last row is always an empty one, for adding.
  selected_row_ = std::clamp(selected_row_, 0, int(watches.size()));
  const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_Resizable |
                                ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg;
  // A minimum height of 40 keeps the table usable when the window is very small.
  if (!ImGui::BeginTable("WatchGrid", 2, flags, ImVec2(0, std::max(height, 40.0f)))) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Expression");
  ImGui::TableSetupColumn("Value");
  ImGui::TableHeadersRow();
  for (int row = 0; row <= int(watches.size()); ++row) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    // Labels can be empty or repeated, so the row index provides a unique ImGui ID for each
    // selectable.
    ImGui::PushID(row);
    const std::string expression = row < int(watches.size()) ? Shown(watches[size_t(row)].expression) : "";
    if (ImGui::Selectable(expression.c_str(), selected_row_ == row,
                          ImGuiSelectableFlags_SpanAllColumns |
                              ImGuiSelectableFlags_AllowDoubleClick)) {
      selected_row_ = row;
      // A double-click on a watch opens its Change query. On the empty row, AskChangeWatch falls
      // back to adding a watch.
      if (ImGui::IsMouseDoubleClicked(0)) AskChangeWatch(session);
    }
    ImGui::PopID();
    ImGui::TableSetColumnIndex(1);
    if (row < int(watches.size())) ImGui::TextUnformatted(Shown(watches[size_t(row)].value).c_str());
  }
  ImGui::EndTable();
}

void DebugWindow::BuildStatusBar(const DebugSession& session) {
  ImGui::Separator();
  ImGui::TextUnformatted(session.frame_rate_text.c_str());
  // The counts and mouse texts start at fixed x positions of 90 and 180.
  ImGui::SameLine(90);
  ImGui::TextUnformatted(session.instance_count_text.c_str());
  ImGui::SameLine(180);
  ImGui::TextUnformatted(session.mouse_text.c_str());
}

void DebugWindow::BuildInformationWindows(DebugSession& session) {
  ImGui::PushFont(dialogs::DialogFont({"Courier New", 13, false, false}));
  int placed = 0;
  auto show = [&](InfoWindow& window, const std::string& caption, const std::string& id) {
    // The counter also advances for hidden windows, so a window's cascade offset depends on where
    // it is in the list, not on how many windows are visible.
    ++placed;
    if (!window.visible) return;
    // Cascaded over the lower part of the window, below the first watches.
    const float offset = 24.0f * float(placed % 4);
    // FirstUseEver applies the position and size only the first time. After that, where the user
    // moved or resized the window is kept.
    ImGui::SetNextWindowPos(ImVec2(230.0f - offset, 195.0f + offset), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(320, 210), ImGuiCond_FirstUseEver);
    // The text after "###" is the ImGui identity, so a window keeps its position and state even
    // when its caption changes.
    const std::string title = Shown(caption) + "###" + id;
    // The window's close button writes false into window.visible. That hides the window until the
    // session sets visible again.
    if (ImGui::Begin(title.c_str(), &window.visible, ImGuiWindowFlags_HorizontalScrollbar))
      ImGui::TextUnformatted(ShownLines(window.text).c_str());
    ImGui::End();
  };
  show(session.globals, "Global Variables", "globals");
  show(session.instances, "All Instances", "instances");
  show(session.messages, "Messages", "messages");
  for (size_t i = 0; i < session.locals.size(); ++i)
    show(session.locals[i].window, session.locals[i].caption, "local" + std::to_string(i));
  ImGui::PopFont();
}

void DebugWindow::Ask(const std::string& caption, const std::string& prompt,
                      const std::string& text, std::function<void(const std::string&)> answer) {
  // A non-empty answer function marks a query as pending. A second Ask replaces a query that is
  // still open.
  query_ = {caption, prompt, Shown(text), std::move(answer), false};
}

void DebugWindow::BuildQuery() {
  // Without an answer function there is no query, and nothing is drawn.
  if (!query_.answer) return;
  if (!query_.opened) {
    // OpenPopup is called only once per query, and opened remembers that it has been called.
    ImGui::OpenPopup(query_.caption.c_str());
    query_.opened = true;
  }
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal(query_.caption.c_str(), nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize)) {
    // If the popup was closed without OK or Cancel, the query is dropped and no answer runs.
    query_ = Query();
    return;
  }
  ImGui::TextUnformatted(query_.prompt.c_str());
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const bool entered = ImGui::InputText("##answer", &query_.text,
                                        ImGuiInputTextFlags_EnterReturnsTrue);
  bool done = false;
  if (ImGui::Button("OK", ImVec2(80, 0)) || entered) {
    // The callback and the converted text are copied before query_ is reset below. The callback
    // then runs after the frame through Later.
    auto answer = query_.answer;
    const std::string text = Typed(query_.text);
    // Only OK or Enter answers the query. Cancel only closes it.
    Later([answer, text] { answer(text); });
    done = true;
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(27)) done = true;
  if (done) {
    ImGui::CloseCurrentPopup();
    query_ = Query();
  }
  ImGui::EndPopup();
}

void DebugWindow::BuildMessage() {
  if (message_.empty()) return;
  if (!message_opened_) {
    ImGui::OpenPopup("Debug Information##message");
    message_opened_ = true;
  }
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  if (!ImGui::BeginPopupModal("Debug Information##message", nullptr,
                              ImGuiWindowFlags_AlwaysAutoResize)) {
    // If the popup was closed any other way, the message is dropped so it won't open again.
    message_.clear();
    message_opened_ = false;
    return;
  }
  ImGui::TextUnformatted(Shown(message_).c_str());
  if (ImGui::Button("OK", ImVec2(80, 0)) || ImGui::IsKeyPressed(13) || ImGui::IsKeyPressed(27)) {
    ImGui::CloseCurrentPopup();
    message_.clear();
    message_opened_ = false;
  }
  ImGui::EndPopup();
}

void DebugWindow::HandleShortcuts(DebugSession& session) {
  const ImGuiIO& io = ImGui::GetIO();
  // Shortcuts are ignored while a text field has focus or a query or message is open. Otherwise
  // typing in a field would also run commands.
  if (io.WantTextInput || query_.answer || !message_.empty()) return;
  // With repeat off, holding a key down fires its command only once.
  auto pressed = [](int vk) { return ImGui::IsKeyPressed(vk, false); };
  // Ctrl+Alt combinations return before the plain Ctrl ones. So Ctrl+Alt+S steps the game and does
  // not also save the watches.
  if (io.KeyCtrl && io.KeyAlt) {
    if (pressed('R')) session.Run();
    if (pressed('P')) session.Pause();
    if (pressed('S')) session.Step();
    if (pressed('N')) session.Restart();
    return;
  }
  if (io.KeyAlt && pressed(kF4Key)) session.Stop();
  // When Ctrl is not held, only Delete is checked, after any Alt+F4 has been handled.
  if (!io.KeyCtrl) {
    if (pressed(kDeleteKey)) DeleteWatch(session);
    return;
  }
  if (pressed('A')) AskAddWatch(session);
  if (pressed('H')) AskChangeWatch(session);
  if (pressed('C')) session.watches().Clear();
  if (pressed('L')) LoadWatches(session);
  if (pressed('S')) SaveWatches(session);
  if (pressed('E')) AskExecuteCode(session);
}

void DebugWindow::AskAddWatch(DebugSession& session) {
  Ask("Provide an expression.", "Please type in the expression", "",
      [&session](const std::string& answer) {
        // An empty answer adds nothing.
        if (answer.empty()) return;
        session.watches().Add(answer);
        // The session refreshes at once, so the new watch shows its value even when the game is
        // paused.
        session.Refresh(true);
      });
}

void DebugWindow::AskChangeWatch(DebugSession& session) {
  const int row = selected_row_;
  // When the selection is the empty last row, or past the end, Change behaves the same as Add.
  if (row >= session.watches().Count()) {
    AskAddWatch(session);
    return;
  }
  Ask("Provide an expression.", "Please type in the expression",
      session.watches().watches()[size_t(row)].expression,
      [&session, row](const std::string& answer) {
        session.watches().Change(row, answer);
        session.Refresh(true);
      });
}

// The selection may be the empty row, which has no watch. What Delete does with that index is up
// to the watch list.
void DebugWindow::DeleteWatch(DebugSession& session) { session.watches().Delete(selected_row_); }

void DebugWindow::AskExecuteCode(DebugSession& session) {
  // The query opens with the session's last code, so it can be run again or edited.
  Ask("Execute some code.", "Please type in the code", session.last_code(),
      [this, &session](const std::string& answer) {
        if (answer.empty()) return;
        if (!session.ExecuteCode(answer)) message_ = "COMPILE ERROR";
        // What the code changed shows at once, also in a paused game.
        session.Refresh(true);
      });
}

void DebugWindow::AskSpeed(DebugSession& session) {
  Ask("Changing Game Speed.", "Please provide the new speed", std::to_string(session.RoomSpeed()),
      [&session](const std::string& answer) {
        // The view refreshes only when SetSpeed accepts the answer.
        if (session.SetSpeed(answer)) session.Refresh(true);
      });
}

void DebugWindow::AskLocalVariables(DebugSession& session) {
  // The answer goes to ShowLocal unchanged, and empty answers are passed on too.
  Ask("Showing Local Variables.", "Please provide the instance id or object name.", "",
      [&session](const std::string& answer) { session.ShowLocal(answer); });
}

void DebugWindow::LoadWatches(DebugSession& session) {
  // The file chooser runs through Later, after the frame has been drawn, and never inside it.
  Later([this, &session] {
    const std::string file = dialogs::ChooseFile(dialogs::FileChooserMode::Open,
                                                 "Load Watch Expressions", kWatchFilter, "");
    // An empty result means the choice was cancelled, and the watches stay as they are.
    if (file.empty()) return;
    std::string error;
    if (!session.watches().Load(file, error)) message_ = error;
    // The view refreshes even when loading failed, and the error opens in the message popup in the
    // next frame.
    session.Refresh(true);
  });
}

void DebugWindow::SaveWatches(DebugSession& session) {
  Later([this, &session] {
    const std::string file = dialogs::ChooseFile(dialogs::FileChooserMode::Save,
                                                 "Save Watch Expressions", kWatchFilter, "");
    if (file.empty()) return;
    std::string error;
    // The extension is added only to the saved name. No refresh follows, because saving leaves the
    // watches unchanged.
    if (!session.watches().Save(WithTextExtension(file), error)) message_ = error;
  });
}

}  // namespace vendrel::debugger
