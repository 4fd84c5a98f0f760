/*
 * Shows a pop-up menu as a modal ImGui popup when a person can answer, or takes the choice from a
 * scripted answer otherwise, and echoes the menu and its result in both cases. ParseMenu turns a
 * "|"-separated text into numbered items, with "-" pieces becoming separators. ShowPopupMenu hands
 * the items to MenuWindow through RunModal, which calls Frame each frame until it returns false,
 * then reads the choice. MenuWindow holds a reference to the caller's items, so that vector must
 * outlive the run.
 */
#include "dialogs/popup_menu.h"

#include <imgui.h>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/modal_session.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

constexpr int kEscapeKey = 27;

// choice_ starts as the default and changes only when an item is clicked, so Escape, the close
// button or a click outside leave the default.
class MenuWindow final : public ModalDialog {
 public:
  MenuWindow(const std::vector<MenuItem>& items, int x, int y, int default_choice)
      : items_(items), x_(x), y_(y), choice_(default_choice) {}

  bool Frame(const DialogInput& input, int, int) override {
    for (const DialogInput::KeyPress& key : input.keys)
      if (key.vk == kEscapeKey) return false;
    if (input.close_requested) return false;
    if (first_frame_) {
      // The position is set and the popup opened only on the first frame; later frames keep
      // whatever position ImGui gives it.
      ImGui::SetNextWindowPos(ImVec2(float(x_), float(y_)));
      ImGui::OpenPopup("menu");
      first_frame_ = false;
    }
    // BeginPopup fails once ImGui has closed the popup (for instance after a click outside it),
    // which ends the dialog with the choice unchanged.
    if (!ImGui::BeginPopup("menu")) return false;
    bool open = true;
    for (const MenuItem& item : items_) {
      if (item.number < 0) {
        ImGui::Separator();
        continue;
      }
      // The item number as ID keeps two items with the same text apart.
      ImGui::PushID(item.number);
      if (ImGui::Selectable(platform::Utf8FromCp1252(item.text).c_str())) {
        choice_ = item.number;
        open = false;
      }
      ImGui::PopID();
    }
    ImGui::EndPopup();
    return open;
  }

  int choice() const { return choice_; }

 private:
  const std::vector<MenuItem>& items_;
  int x_, y_;
  int choice_;
  bool first_frame_ = true;
};

// Separators carry -1 and are excluded, so a scripted answer of -1 never matches.
bool HasItem(const std::vector<MenuItem>& items, int number) {
  for (const MenuItem& item : items)
    if (item.number >= 0 && item.number == number) return true;
  return false;
}

}  // namespace

// "Open|-|Quit" gives Open as 0, a separator as -1 and Quit as 1; an empty text gives one empty
// item numbered 0, and a trailing "|" gives an empty last item.
std::vector<MenuItem> ParseMenu(std::string_view text) {
  std::vector<MenuItem> items;
  int next_number = 0;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find('|', start);
    const std::string_view piece =
        text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    MenuItem item;
    item.text = std::string(piece);
    if (piece != "-") item.number = next_number++;
    items.push_back(std::move(item));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return items;
}

int ShowPopupMenu(const std::vector<MenuItem>& items, int x, int y, int default_choice) {
  int choice = default_choice;
  if (CanShowDialogs()) {
    MenuWindow window(items, x, y, default_choice);
    RunModal(window);
    choice = window.choice();
  } else if (std::optional<ScriptedAnswer> answer = TakeScriptedAnswer()) {
    // Any other kind of answer, or a number naming no item, keeps the default.
    if (answer->kind == AnswerKind::kAnswerItem && HasItem(items, answer->a)) choice = answer->a;
  }
  // The echoed text is rebuilt from the items, so it matches what was parsed.
  std::string shown;
  for (const MenuItem& item : items) shown += (shown.empty() ? "" : "|") + item.text;
  EchoDialog("menu", Quoted(shown), std::to_string(choice));
  return choice;
}

}  // namespace vendrel::dialogs
