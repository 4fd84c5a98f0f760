/*
 * Shows the game's rich-text information page in one of two ways: as an ImGui window drawn over
 * the game inside a modal session, or as a page filling a tool window of its own beside the game.
 * The beside window and its page live in one static BesideWindow that ShowBesideTheGame,
 * UpdateInformationWindow and CloseInformationWindow share; a null window there means none is
 * open. InfoWindow::Frame places and frames itself from the game's information settings on every
 * frame and lays out the text to the width it has. LoadGameInformation only replaces the stored
 * bytes, which each later page parses again.
 */
#include "dialogs/info_window.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/tool_dialog.h"
#include "graphics/game_window.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/tool_window.h"
#include "platform/window.h"
#include "resources/game_resources.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEscapeKey = 27;
constexpr float kTextMargin = 8.0f;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

const resources::GameInformation& Information() { return resources::Resources().information; }

// Parses the raw bytes on every call, so a page built after LoadGameInformation shows the new
// text, and ShowGameInformation parses once more for the echoed plain text.
RichDocument InformationDocument() {
  const std::vector<uint8_t>& text = Information().text;
  return ParseRichText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// The information window beside the game: a window of its own and the
// page it shows.
struct BesideWindow {
  // Owns the tool window; null when no beside window is open.
  std::unique_ptr<ToolDialog> window;
  // The InfoWindow drawn into the tool window, made with fills_area true.
  std::unique_ptr<InfoWindow> page;
  // When the page was last drawn; UpdateInformationWindow redraws once 100 ms have passed since
  // then.
  Clock::time_point last_drawn;
};

// A function-local static, so its state holds between show, update and close calls.
BesideWindow& Beside() {
  static BesideWindow beside;
  return beside;
}

// The options of the window of its own: placed, sized and framed as the
// information settings say, or over the game window's client area.
platform::ToolWindowOptions BesideWindowOptions(const resources::GameInformation& info) {
  platform::ToolWindowOptions options;
  options.caption = platform::Utf8FromCp1252(info.caption);
  options.minimum_width = 100;
  options.minimum_height = 60;
  options.always_on_top = info.stay_on_top;
  const platform::Window* game_window = graphics::GameWindow();
  // Covering the game needs a game window; with in_game_window set but none open, the settings'
  // own placement below is used.
  if (info.in_game_window && game_window != nullptr) {
    options.x = game_window->ClientX();
    options.y = game_window->ClientY();
    options.width = game_window->ClientWidth();
    options.height = game_window->ClientHeight();
    options.border = false;
    options.resizable = false;
    return options;
  }
  // A negative left or top centres the window, and the coordinates are clamped to 0. For example,
  // left -1 and top 50 give centred, x 0 and y 50.
  options.centred = info.left < 0 || info.top < 0;
  options.x = std::max(info.left, 0);
  options.y = std::max(info.top, 0);
  // Sizes of zero or less become 1.
  options.width = std::max(info.width, 1);
  options.height = std::max(info.height, 1);
  options.border = info.border;
  // Resizable only when it also has a border.
  options.resizable = info.border && info.sizeable;
  return options;
}

void DrawBesideWindow(BesideWindow& beside) {
  // The time is taken before drawing, so the redraw interval counts from the start of this draw.
  beside.last_drawn = Clock::now();
  // The page covers the whole window; the background shows only before
  // the first frame is drawn.
  if (!beside.window->Update(*beside.page, 0xFFF0F0F0)) CloseInformationWindow();
}

// Opens the information window beside the game, or brings the open one to
// the front with the current text; false when no window of its own can
// open.
bool ShowBesideTheGame() {
  BesideWindow& beside = Beside();
  if (beside.window == nullptr) {
    // Options are computed only here, at opening, so a window that is already open keeps its first
    // placement. A failed open returns false, and ShowGameInformation then falls back to the modal
    // window.
    beside.window = ToolDialog::Open(BesideWindowOptions(Information()));
    if (beside.window == nullptr) return false;
  } else {
    beside.window->Raise();
  }
  // A fresh page on every show, which parses the current text.
  beside.page = std::make_unique<InfoWindow>(true);
  // Drawn at once, rather than waiting for the next UpdateInformationWindow.
  DrawBesideWindow(beside);
  return true;
}

}  // namespace

// view_ is built from document_; the header declares document_ before view_, so it already exists
// by then.
InfoWindow::InfoWindow(bool fills_area)
    : fills_area_(fills_area), document_(InformationDocument()), view_(document_) {}

// Returning false ends the showing. Escape in any key press, or a close request, ends it before
// anything is drawn.
bool InfoWindow::Frame(const DialogInput& input, int width, int height) {
  for (const DialogInput::KeyPress& key : input.keys)
    if (key.vk == kEscapeKey) return false;
  if (input.close_requested) return false;
  const resources::GameInformation& info = Information();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  float x = 0, y = 0, w = float(width), h = float(height);
  // Only a window placed from the settings over the game can have a title bar and close button.
  const bool framed = info.border && !info.in_game_window && !fills_area_;
  // The settings' size is clipped to the drawing area, and a negative left or top centres it. For
  // example, a width of 800 with info.width 500 gives w 500 and x (800 - 500) / 2 = 150.
  if (!info.in_game_window && !fills_area_) {
    w = float(std::min(info.width, width));
    h = float(std::min(info.height, height));
    x = info.left < 0 ? float(int(width - w) / 2) : float(info.left);
    y = info.top < 0 ? float(int(height - h) / 2) : float(info.top);
  }
  if (!framed) flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove;
  if (framed && !info.sizeable) flags |= ImGuiWindowFlags_NoResize;
  // A page filling a window of its own follows the window's size.
  const ImGuiCond placing = fills_area_ ? ImGuiCond_Always : ImGuiCond_Appearing;
  ImGui::SetNextWindowPos(ImVec2(x, y), placing);
  ImGui::SetNextWindowSize(ImVec2(w, h), placing);
  bool open = true;
  // The "###" suffix makes the ImGui ID independent of the caption, so a changed caption keeps the
  // same window.
  const std::string title = platform::Utf8FromCp1252(info.caption) + "###information";
  // Zero padding lets the coloured text child fill the window; it is popped after End.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  // The close button shows only when the window is framed; clicking it clears open, which Frame
  // returns.
  ImGui::Begin(title.c_str(), framed ? &open : nullptr, flags);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImColorOf(info.background_color));
  ImGui::BeginChild("text", ImVec2(0, 0), false);
  // The text width leaves a margin on both sides and a scrollbar's width.
  const float text_width = ImGui::GetContentRegionAvail().x - 2 * kTextMargin -
                           ImGui::GetStyle().ScrollbarSize;
  // Layout gets at least 16 pixels of width and returns the text's height.
  const float text_height = view_.Layout(std::max(text_width, 16.0f));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  view_.Draw(*ImGui::GetWindowDrawList(), origin.x + kTextMargin, origin.y + kTextMargin);
  // Reserves the text's full height plus margins, so the child window can scroll over all of it.
  ImGui::Dummy(ImVec2(text_width, text_height + 2 * kTextMargin));
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar();
  return open;
}

void ShowGameInformation() {
  // Short-circuit: without dialogs nothing is shown; a modal page skips the beside window; a
  // beside window that cannot open falls back to the modal page. The echo below runs in every
  // case.
  if (CanShowDialogs() && (Information().modal || !ShowBesideTheGame())) {
    InfoWindow window(false);
    RunModal(window);
  }
  EchoDialog("information", Quoted(Information().caption) + " " +
                                Quoted(InformationDocument().PlainText()),
             "closed");
}

void UpdateInformationWindow() {
  BesideWindow& beside = Beside();
  // Redraws only while a beside window is open.
  if (beside.window == nullptr) return;
  // Redrawn when input arrives, and now and then for the window system.
  if (beside.window->HasInput() || Clock::now() - beside.last_drawn >= kRedrawInterval)
    DrawBesideWindow(beside);
}

void CloseInformationWindow() {
  BesideWindow& beside = Beside();
  // Also reached from DrawBesideWindow when the tool window's Update reports it closed.
  beside.window.reset();
  beside.page.reset();
}

bool LoadGameInformation(const std::string& game_name) {
  std::string contents;
  if (!platform::ReadWholeFile(platform::ResolveGamePath(game_name), contents)) return false;
  // Only the stored bytes change; an open beside page keeps its parsed text until the next show.
  resources::Resources().information.text.assign(contents.begin(), contents.end());
  return true;
}

}  // namespace vendrel::dialogs
