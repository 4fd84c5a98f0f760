/*
 * Shows the message dialog and gets its answer. ShowMessageDialog either runs a MessageWindow in
 * RunModal or, with no person, takes the scripted or default answer; both are echoed. On each
 * frame, MessageWindow first checks the keyboard for a choice, then lays out and draws a
 * background picture, wrapped text, an optional edit box and up to three picture buttons. Its look
 * comes from the shared Message() settings. The pictures are loaded once per window in
 * MessagePictures and freed with it. Layout takes two passes: LayoutMessage gives the label width,
 * the text is measured at that width, then LayoutMessage runs again. Shortcuts come from "&"
 * marks, compared in Windows-1252 upper case.
 */
#include "dialogs/message_dialog.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_fonts.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/modal_session.h"
#include "resources/game_resources.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

// The pictures of one showing: background and the three button states.
struct MessagePictures {
  // The background picture and the normal, hovered and pressed button pictures, in that order.
  DialogTexture background;
  std::array<DialogTexture, 3> buttons;

  // Loaded when the window is built, so one showing uses the resources as they were when it
  // opened.
  MessagePictures() {
    const MessageSettings& settings = Message();
    const resources::GameResources& game = resources::Resources();
    // The background resource is used only when it exists and has a non-empty image; otherwise the
    // built-in picture is used.
    const resources::CBackground* back = game.backgrounds.Get(settings.background);
    if (back != nullptr && back->image && !back->image->Empty())
      background = PictureTexture(*back->image, back->transparent);
    else
      background = PictureTexture(BuiltInMessageBackground(), false);
    const resources::CSprite* sprite = game.sprites.Get(settings.button_sprite);
    if (sprite != nullptr && sprite->FrameCount() > 0) {
      // Frame 1 defaults to frame 0, frame 2 to frame 1.
      for (int i = 0; i < 3; ++i) {
        // A sprite with one frame uses frame 0 for all three states; one with two frames gives 0,
        // 1, 1.
        const int frame = std::min(i, sprite->FrameCount() - 1);
        buttons[size_t(i)] = PictureTexture(sprite->frames[size_t(frame)], sprite->transparent);
      }
    } else {
      const std::array<runner::CBitmap32, 3> built_in = BuiltInButtonPictures();
      for (size_t i = 0; i < 3; ++i) buttons[i] = PictureTexture(built_in[i], false);
    }
  }
  // Each texture is freed here; copying is deleted so no texture is freed twice.
  ~MessagePictures() {
    FreeDialogTexture(background);
    for (DialogTexture& button : buttons) FreeDialogTexture(button);
  }
  MessagePictures(const MessagePictures&) = delete;
  MessagePictures& operator=(const MessagePictures&) = delete;
};

namespace {

// Carriage returns (alone or before a line feed) as the line feeds ImGui
// breaks lines at.
std::string LineBreaksAsNewlines(std::string_view text) {
  // "a\r\nb" becomes "a\nb" (a carriage return before a line feed is dropped), "a\rb" becomes
  // "a\nb", and a lone line feed is kept.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
  return out;
}

constexpr int kEscapeKey = 27;
constexpr int kEnterKey = 13;

ImFont* FontOf(const DialogFontSetting& font) {
  return DialogFont(GameFontSpec(font.name, font.size, font.style));
}

// The answer from the script, or the default answer.
MessageAnswer AnswerWithoutPerson(const MessageRequest& request) {
  // The default is MessageAnswer's button 1 with the starting edit text.
  MessageAnswer answer;
  answer.text = request.edit_text;
  if (std::optional<ScriptedAnswer> scripted = TakeScriptedAnswer()) {
    // A button answer counts only from 0 to 3, and a text answer only when the request has an edit
    // box; any other scripted answer leaves the default.
    if (scripted->kind == AnswerKind::kAnswerButton && scripted->a >= 0 && scripted->a <= 3)
      answer.button = scripted->a;
    else if (scripted->kind == AnswerKind::kAnswerCancel)
      answer.button = 0;
    else if (scripted->kind == AnswerKind::kAnswerText && request.edit)
      answer.text = scripted->text;
  }
  return answer;
}

std::string DescribeRequest(const MessageRequest& request) {
  // For the echo: the quoted text, each visible button caption in brackets, and the edit box's
  // starting text.
  std::string shown = Quoted(request.text);
  for (const std::string& button : request.buttons)
    if (!button.empty()) shown += " [" + ButtonCaption(button) + "]";
  if (request.edit) shown += " edit " + Quoted(request.edit_text);
  return shown;
}

}  // namespace

MessageSettings& Message() {
  // One static object, so settings made by script calls persist for every later dialog.
  static MessageSettings settings;
  return settings;
}

void ApplyFontSetting(DialogFontSetting& font, const std::string& name, int64_t size,
                      int64_t color, int64_t style) {
  if (!name.empty()) font.name = name;
  // A size of 0 is accepted; larger sizes are capped at 1000. The colour keeps its low 24 bits.
  // Style is always applied and masked to two bits, so style 5 gives 1.
  if (size >= 0) font.size = int32_t(std::min<int64_t>(size, 1000));
  if (color >= 0) font.color = int32_t(color & 0xFFFFFF);
  font.style = int32_t(style & 3);
}

unsigned char UpperWindows1252(unsigned char c) {
  // ASCII letters and the byte range 0xE0 to 0xFE (except 0xF7) move down 32; 0x9A, 0x9C and 0x9E
  // move down 16; 0xFF maps to 0x9F. Everything else is unchanged.
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  if (c == 0xFF) return 0x9F;
  return c;
}

int ButtonShortcut(std::string_view text) {
  int shortcut = 0;
  // The last "&" followed by a character wins: "Save &as" gives 'A', "No&" gives 0, and "a&&b"
  // gives 'B'.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&') shortcut = UpperWindows1252(static_cast<unsigned char>(text[i + 1]));
  return shortcut;
}

std::string ButtonCaption(std::string_view text) {
  std::string caption;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after an "&" is kept and the "&" skipped, so "&&" yields "&" and "&Yes" yields
    // "Yes". A trailing lone "&" is dropped.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    caption += text[i];
  }
  return caption;
}

MessageLayout LayoutMessage(const MessageSettings& settings, const MessageMetrics& metrics) {
  MessageLayout layout;
  // Label, edit box and outer buttons all keep a 24-pixel margin from each side, which is why 48
  // is subtracted.
  layout.width = settings.forced_width >= 1 ? settings.forced_width : metrics.picture_width;
  layout.label_width = layout.width - 48;
  if (settings.forced_height >= 1) {
    layout.height = settings.forced_height;
  } else {
    // For example, a label of 40, buttons 30 high and an edit box 22 high give 40 + 30 + 48 + 22 +
    // 16 = 156. A forced height is used as given, whether or not the contents fit.
    layout.height = metrics.label_height + metrics.button_height + 48;
    if (metrics.edit_visible) layout.height += metrics.edit_height + 16;
  }
  // Left, centred and right. With width 300 and buttons 80 wide: 24, 110 and 196.
  layout.button_x = {24, (layout.width - metrics.button_width) / 2,
                     layout.width - metrics.button_width - 24};
  // Buttons sit 16 pixels above the bottom, and the edit box 16 above them. In the example above:
  // button_y 156 - 30 - 16 = 110, edit_y 110 - 22 - 16 = 72.
  layout.button_y = layout.height - metrics.button_height - 16;
  layout.edit_width = layout.width - 48;
  layout.edit_y = layout.button_y - metrics.edit_height - 16;
  return layout;
}

int ChoiceForKey(int vk, bool ctrl, const std::array<int, 3>& shortcuts) {
  // Escape and Enter choose 0 and 1 whatever the Ctrl state; a shortcut key chooses only with Ctrl
  // held. Letters' virtual-key codes equal their upper-case characters, which is what the
  // shortcuts store.
  if (vk == kEscapeKey) return 0;
  if (vk == kEnterKey) return 1;
  if (ctrl) {
    for (int i = 0; i < 3; ++i)
      if (shortcuts[size_t(i)] != 0 && vk == shortcuts[size_t(i)]) return i + 1;
  }
  return -1;
}

int ChoiceForCharacter(unsigned char c, bool edit_visible, const std::array<int, 3>& shortcuts) {
  // Typed characters never choose while an edit box is shown, since they go into the box.
  // Otherwise space chooses button 1, and a character matching a shortcut in upper case chooses
  // that button.
  if (edit_visible) return -1;
  if (c == ' ') return 1;
  for (int i = 0; i < 3; ++i)
    if (shortcuts[size_t(i)] != 0 && UpperWindows1252(c) == shortcuts[size_t(i)]) return i + 1;
  return -1;
}

MessageWindow::MessageWindow(const MessageRequest& request)
    : request_(request), pictures_(std::make_unique<MessagePictures>()) {
  // The answer text starts as the edit text, so an untouched or absent edit box answers with it.
  // Hidden buttons have empty text, so their shortcut is 0.
  answer_.text = request.edit_text;
  for (size_t i = 0; i < 3; ++i) shortcuts_[i] = ButtonShortcut(request.buttons[i]);
}

// Defined here, where MessagePictures is a complete type, so that the unique_ptr can delete it.
MessageWindow::~MessageWindow() = default;

bool MessageWindow::Frame(const DialogInput& input, int width, int height) {
  const MessageSettings& settings = Message();
  // A keyboard or close choice ends the showing before this frame is drawn.
  if (ChooseFromInput(input)) return false;

  ImFont* text_font = FontOf(settings.text_font);
  ImFont* button_font = FontOf(settings.button_font);
  ImFont* input_font = FontOf(settings.input_font);
  MessageMetrics metrics;
  metrics.picture_width = pictures_->background.width;
  metrics.button_width = pictures_->buttons[0].width;
  metrics.button_height = pictures_->buttons[0].height;
  metrics.edit_visible = request_.edit;
  // The edit box is the input font's size plus 8 pixels high.
  metrics.edit_height = int(input_font->FontSize + 8.0f);
  MessageLayout layout = LayoutMessage(settings, metrics);
  const std::string text = platform::Utf8FromCp1252(LineBreaksAsNewlines(request_.text) + " ");
  // The wrapped height is measured at the label width from the first layout, and rounded to the
  // nearest pixel: 37.6 becomes 38.
  metrics.label_height = int(
      text_font->CalcTextSizeA(text_font->FontSize, 1e9f, float(layout.label_width), text.c_str())
          .y +
      0.5f);
  layout = LayoutMessage(settings, metrics);

  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  if (!settings.border) flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove;
  // With a border, the title bar's height is added, so the client area keeps the laid-out height.
  const float title = settings.border ? ImGui::GetFrameHeight() : 0.0f;
  const ImVec2 size(float(layout.width), float(layout.height) + title);
  // Unless positioned, the dialog is centred: a drawing area 800 wide and a dialog 300 wide give x
  // 250.
  const ImVec2 position = settings.positioned
                              ? ImVec2(float(settings.x), float(settings.y))
                              : ImVec2((float(width) - size.x) / 2, (float(height) - size.y) / 2);
  ImGui::SetNextWindowPos(position, ImGuiCond_Always);
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  // Translucency from 0 to 255 as ImGui alpha: 128 gives about 0.5. The three style values pushed
  // here are popped together after End.
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, float(settings.alpha) / 255.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, settings.border ? 1.0f : 0.0f);
  // The "###" suffix keeps one ImGui window identity whatever the caption.
  const std::string caption = platform::Utf8FromCp1252(settings.caption) + "###message";
  ImGui::Begin(caption.c_str(), nullptr, flags);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const DialogTexture& background = pictures_->background;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // The background is stretched over the laid-out size, sampling the texture only up to (u, v).
  draw.AddImage(background.id(), origin,
                ImVec2(origin.x + float(layout.width), origin.y + float(layout.height)),
                ImVec2(0, 0), ImVec2(background.u, background.v));
  // Wrapped at the same label width the height was measured with, so the text fills the measured
  // height.
  draw.AddText(text_font, text_font->FontSize,
               ImVec2(origin.x + float(layout.label_x), origin.y + float(layout.label_y)),
               ImColorOf(settings.text_font.color), text.c_str(), nullptr,
               float(layout.label_width));
  if (request_.edit) {
    ImGui::PushFont(input_font);
    DrawEdit(layout, origin.x, origin.y);
    ImGui::PopFont();
  }
  for (int i = 0; i < 3; ++i) {
    if (request_.buttons[size_t(i)].empty()) continue;
    ImGui::PushFont(button_font);
    const bool clicked = DrawButton(i, layout, origin.x, origin.y);
    ImGui::PopFont();
    // A click chooses button i + 1; closed_ makes Frame return false once this frame is finished.
    if (clicked) {
      answer_.button = i + 1;
      closed_ = true;
    }
  }
  ImGui::End();
  ImGui::PopStyleVar(3);
  return !closed_;
}

bool MessageWindow::ChooseFromInput(const DialogInput& input) {
  int choice = -1;
  // The first key press that gives a choice wins, then typed characters; a close request counts as
  // Escape (0) only if nothing else chose.
  for (const DialogInput::KeyPress& key : input.keys)
    if (choice < 0) choice = ChoiceForKey(key.vk, key.ctrl, shortcuts_);
  for (unsigned char c : input.characters)
    if (choice < 0) choice = ChoiceForCharacter(c, request_.edit, shortcuts_);
  if (choice < 0 && input.close_requested) choice = 0;
  if (choice < 0) return false;
  answer_.button = choice;
  closed_ = true;
  return true;
}

// Drawn in the current font: the input font.
void MessageWindow::DrawEdit(const MessageLayout& layout, float x, float y) {
  const MessageSettings& settings = Message();
  ImGui::SetCursorScreenPos(ImVec2(x + float(layout.edit_x), y + float(layout.edit_y)));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, ImColorOf(settings.input_color));
  ImGui::PushStyleColor(ImGuiCol_Text, ImColorOf(settings.input_font.color));
  ImGui::SetNextItemWidth(float(layout.edit_width));
  // Focus goes to the edit box on the first frame only, so the person can type at once without it
  // being forced on later frames.
  if (first_frame_) {
    ImGui::SetKeyboardFocusHere();
    first_frame_ = false;
  }
  // The text goes from Windows-1252 to UTF-8 and back on every frame, but answer_ changes only
  // when InputText reports an edit.
  std::string utf8 = platform::Utf8FromCp1252(answer_.text);
  if (ImGui::InputText("##edit", &utf8, ImGuiInputTextFlags_AutoSelectAll))
    answer_.text = platform::Cp1252FromUtf8(utf8);
  ImGui::PopStyleColor(2);
}

// Drawn in the current font: the button font.
bool MessageWindow::DrawButton(int index, const MessageLayout& layout, float x, float y) {
  const MessageSettings& settings = Message();
  const std::array<DialogTexture, 3>& pictures = pictures_->buttons;
  const ImVec2 top_left(x + float(layout.button_x[size_t(index)]), y + float(layout.button_y));
  const ImVec2 size(float(pictures[0].width), float(pictures[0].height));
  ImGui::SetCursorScreenPos(top_left);
  ImGui::PushID(index);
  // An invisible button does the hit testing; the pictures and caption are drawn by hand. PushID
  // keeps the three buttons, which share the label "button", apart.
  const bool clicked = ImGui::InvisibleButton("button", size);
  ImGui::PopID();
  const bool over = ImGui::IsItemHovered();
  const bool pressed = over && ImGui::IsItemActive();
  // Picture 2 while pressed with the mouse over it, 1 while hovered, otherwise 0. All three
  // buttons take their size from picture 0.
  const DialogTexture& picture = pictures[pressed ? 2 : over ? 1 : 0];
  const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.AddImage(picture.id(), top_left, bottom_right, ImVec2(0, 0), ImVec2(picture.u, picture.v));
  ImFont* font = ImGui::GetFont();
  const std::string caption = platform::Utf8FromCp1252(ButtonCaption(request_.buttons[size_t(index)]));
  const ImVec2 text_size = font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, caption.c_str());
  // The caption is centred: a button 80 by 30 with text 40 by 14 puts the text at an offset of
  // (20, 8).
  const ImVec2 text_at(top_left.x + (size.x - text_size.x) / 2,
                       top_left.y + (size.y - text_size.y) / 2);
  draw.AddText(font, font->FontSize, text_at,
               ImColorOf(over ? settings.mouse_color : settings.button_font.color),
               caption.c_str());
  return clicked;
}

MessageAnswer ShowMessageDialog(const MessageRequest& request) {
  MessageAnswer answer;
  // With a person, the answer is whatever the window holds when the modal loop ends.
  if (CanShowDialogs()) {
    MessageWindow window(request);
    RunModal(window);
    answer = window.answer();
  } else {
    answer = AnswerWithoutPerson(request);
  }
  // An edit answer is echoed as its quoted text, any other as the button number.
  EchoDialog("message", DescribeRequest(request),
             request.edit ? Quoted(answer.text) : std::to_string(answer.button));
  return answer;
}

}  // namespace vendrel::dialogs
