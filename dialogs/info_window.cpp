#include "dialogs/info_window.h"

#include <imgui.h>

#include <algorithm>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "resources/game_resources.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

constexpr int kEscapeKey = 27;
constexpr float kTextMargin = 8.0f;

const resources::GameInformation& Information() { return resources::Resources().information; }

RichDocument InformationDocument() {
  const std::vector<uint8_t>& text = Information().text;
  return ParseRichText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

}  // namespace

InfoWindow::InfoWindow() : document_(InformationDocument()), view_(document_) {}

bool InfoWindow::Frame(const DialogInput& input, int width, int height) {
  for (const DialogInput::KeyPress& key : input.keys)
    if (key.vk == kEscapeKey) return false;
  if (input.close_requested) return false;
  const resources::GameInformation& info = Information();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  float x = 0, y = 0, w = float(width), h = float(height);
  const bool framed = info.border && !info.in_game_window;
  if (!info.in_game_window) {
    w = float(std::min(info.width, width));
    h = float(std::min(info.height, height));
    x = info.left < 0 ? float(int(width - w) / 2) : float(info.left);
    y = info.top < 0 ? float(int(height - h) / 2) : float(info.top);
  }
  if (!framed) flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove;
  if (framed && !info.sizeable) flags |= ImGuiWindowFlags_NoResize;
  ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Appearing);
  bool open = true;
  const std::string title = platform::Utf8FromCp1252(info.caption) + "###information";
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin(title.c_str(), framed ? &open : nullptr, flags);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImColorOf(info.background_color));
  ImGui::BeginChild("text", ImVec2(0, 0), false);
  const float text_width = ImGui::GetContentRegionAvail().x - 2 * kTextMargin -
                           ImGui::GetStyle().ScrollbarSize;
  const float text_height = view_.Layout(std::max(text_width, 16.0f));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  view_.Draw(*ImGui::GetWindowDrawList(), origin.x + kTextMargin, origin.y + kTextMargin);
  ImGui::Dummy(ImVec2(text_width, text_height + 2 * kTextMargin));
  ImGui::EndChild();
  ImGui::PopStyleColor();
  ImGui::End();
  ImGui::PopStyleVar();
  return open;
}

void ShowGameInformation() {
  if (CanShowDialogs()) {
    InfoWindow window;
    RunModal(window);
  }
  EchoDialog("information", Quoted(Information().caption) + " " +
                                Quoted(InformationDocument().PlainText()),
             "closed");
}

bool LoadGameInformation(const std::string& game_name) {
  std::string contents;
  if (!platform::ReadWholeFile(platform::ResolveGamePath(game_name), contents)) return false;
  resources::Resources().information.text.assign(contents.begin(), contents.end());
  return true;
}

}  // namespace vendrel::dialogs
