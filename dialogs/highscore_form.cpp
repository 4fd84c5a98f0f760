/*
 * Shows the high-score table as a modal ImGui window and collects the name typed at a new place.
 * ShowHighscoreTable builds a HighscoreWindow and hands it to RunModal, which calls Frame with
 * each frame's input and screen size until Frame returns false. The typed name is read after that.
 * Frame first handles keys and characters, then draws the form centred, using the settings' fonts,
 * colours and background picture. When dialogs cannot be shown, the name comes from a scripted
 * answer, and either way the table and outcome are echoed.
 */
#include "dialogs/highscore_form.h"

#include <imgui.h>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_fonts.h"
#include "dialogs/dialog_pictures.h"
#include "resources/game_resources.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

constexpr int kEscapeKey = 27;
constexpr int kEnterKey = 13;
constexpr int kBackspace = 8;
constexpr float kFormWidth = 360.0f;

}  // namespace

HighscoreWindow::HighscoreWindow(const HighscoreTable& table, int new_place)
    : table_(table), new_place_(new_place) {
  const resources::CBackground* back =
      resources::Resources().backgrounds.Get(Highscore().background);
  // Uses the settings' background only when it exists and holds a non-empty image; otherwise
  // background_ stays invalid and only back_color fills the form.
  if (back != nullptr && back->image && !back->image->Empty())
    background_ = PictureTexture(*back->image, false);
}

// Releases the picture texture made in the constructor.
HighscoreWindow::~HighscoreWindow() { FreeDialogTexture(background_); }

bool HighscoreWindow::Frame(const DialogInput& input, int width, int height) {
  // Keys are handled before the close request and the typed characters. Escape or Enter ends the
  // dialog with the name as typed so far, and Backspace edits the name only while a place is being
  // entered.
  for (const DialogInput::KeyPress& key : input.keys) {
    if (key.vk == kEscapeKey || key.vk == kEnterKey) return false;
    if (key.vk == kBackspace && new_place_ >= 0 && !typed_.empty()) typed_.pop_back();
  }
  if (input.close_requested) return false;
  if (new_place_ >= 0) {
    // Characters below 32 are control codes and are not added to the name.
    for (unsigned char c : input.characters)
      if (c >= 32) typed_ += char(c);
  }

  const HighscoreSettings& settings = Highscore();
  ImFont* font = DialogFont(GameFontSpec(settings.font_name, settings.font_size, settings.font_style));
  ImFont* caption_font =
      DialogFont(GameFontSpec(settings.font_name, settings.font_size + 4, settings.font_style | 1));
  const float row = font->FontSize * 1.5f;
  // The height is a top margin, two caption heights, one row per place and two more rows for the
  // hint. With a 16-pixel font and a 20-pixel caption font: 24 + 40 + 10 * 24 + 48 = 352.
  const float form_height = 24 + caption_font->FontSize * 2 + row * kHighscorePlaces + row * 2;
  const ImVec2 size(kFormWidth, form_height);
  // Centred in the width and height that Frame receives.
  ImGui::SetNextWindowPos(ImVec2((float(width) - size.x) / 2, (float(height) - size.y) / 2));
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, settings.border ? 2.0f : 0.0f);
  ImGui::PushStyleColor(ImGuiCol_Border, ImColorOf(settings.other_color));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImColorOf(settings.back_color));
  // The ### label gives the window an id with no visible title.
  ImGui::Begin("###highscores", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  const ImVec2 origin = ImGui::GetWindowPos();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Stretched over the whole form; u and v limit it to the picture's part of a larger texture.
  if (background_.valid())
    draw.AddImage(background_.id(), origin, ImVec2(origin.x + size.x, origin.y + size.y),
                  ImVec2(0, 0), ImVec2(background_.u, background_.v));
  const uint32_t other = ImColorOf(settings.other_color);
  // Text is held in Windows-1252 and converted to UTF-8 for ImGui.
  const std::string caption = platform::Utf8FromCp1252(settings.caption);
  // A very large width limit and no wrapping give the one-line width used for centring.
  const float caption_width = caption_font->CalcTextSizeA(caption_font->FontSize, 1e9f, 0, caption.c_str()).x;
  draw.AddText(caption_font, caption_font->FontSize,
               ImVec2(origin.x + (size.x - caption_width) / 2, origin.y + 16), other,
               caption.c_str());
  float y = origin.y + 24 + caption_font->FontSize * 2;
  for (int i = 0; i < kHighscorePlaces; ++i) {
    const bool entering = i == new_place_;
    const uint32_t color = ImColorOf(entering ? settings.new_color : settings.other_color);
    const std::string rank = std::to_string(i + 1) + ".";
    const std::string name =
        platform::Utf8FromCp1252(entering ? typed_ + "|" : table_[size_t(i)].name);
    const std::string score = std::to_string(table_[size_t(i)].score);
    const float score_width = font->CalcTextSizeA(font->FontSize, 1e9f, 0, score.c_str()).x;
    draw.AddText(font, font->FontSize, ImVec2(origin.x + 24, y), color, rank.c_str());
    draw.AddText(font, font->FontSize, ImVec2(origin.x + 64, y), color, name.c_str());
    // Scores end 24 pixels from the right edge of the form.
    draw.AddText(font, font->FontSize, ImVec2(origin.x + size.x - 24 - score_width, y), color,
                 score.c_str());
    y += row;
  }
  const std::string hint = platform::Utf8FromCp1252(settings.closing_hint);
  const float hint_width = font->CalcTextSizeA(font->FontSize, 1e9f, 0, hint.c_str()).x;
  draw.AddText(font, font->FontSize, ImVec2(origin.x + (size.x - hint_width) / 2, y + row * 0.5f),
               other, hint.c_str());
  ImGui::End();
  // Pops the two colours and the one style value pushed above, matching those pushes.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
  return true;
}

std::string ShowHighscoreTable(const HighscoreTable& table, int new_place) {
  std::string name;
  // Without a person, a scripted answer is taken only when a place is being entered, and only an
  // answer of the text kind sets the name.
  if (CanShowDialogs()) {
    HighscoreWindow window(table, new_place);
    RunModal(window);
    name = window.typed_name();
  } else if (new_place >= 0) {
    if (std::optional<ScriptedAnswer> answer = TakeScriptedAnswer()) {
      if (answer->kind == AnswerKind::kAnswerText) name = answer->text;
    }
  }
  // The echoed line lists every place, with a bar where the new name goes, and ends with the
  // quoted name, or with closed when no place was entered.
  std::string shown;
  for (int i = 0; i < kHighscorePlaces; ++i) {
    if (!shown.empty()) shown += ", ";
    shown += std::to_string(i + 1) + ". " +
             (i == new_place ? std::string("|") : table[size_t(i)].name) + " " +
             std::to_string(table[size_t(i)].score);
  }
  EchoDialog("highscore", shown, new_place >= 0 ? Quoted(name) : "closed");
  return name;
}

}  // namespace vendrel::dialogs
