// The message dialog: a borderless window with a background picture, a
// word-wrapped text, an optional one-line edit box and up to three picture
// buttons; show_message, show_question, show_message_ext, get_string and
// get_integer open it. Its look (fonts, colours, pictures, translucency,
// position, size, caption) is kept between calls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dialogs/modal_session.h"

namespace vendrel::dialogs {

struct DialogFontSetting {
  std::string name = "Arial";
  int32_t size = 10;  // points
  int32_t color = 0;  // game colour
  int32_t style = 0;  // 1 bold, 2 italic, 3 both
};

// Sets a font; an empty name, a size below 0 or a colour below 0 leaves
// that property as it is.
void ApplyFontSetting(DialogFontSetting& font, const std::string& name, int64_t size,
                      int64_t color, int64_t style);

struct MessageSettings {
  int32_t forced_width = 0;  // below 1: the width of the background picture
  int32_t forced_height = 0;  // below 1: fitted to the contents
  DialogFontSetting text_font{"Arial", 10, 0xFFFFFF, 0};
  DialogFontSetting button_font{"Arial", 10, 0xFFFFFF, 1};
  DialogFontSetting input_font{"Arial", 10, 0xFFFFFF, 0};
  int32_t mouse_color = 0xFFFFFF;  // button text under the mouse
  int32_t input_color = 3947580;   // the edit box
  int alpha = 255;                 // 255 opaque
  bool positioned = false;         // else centred
  int32_t x = 0, y = 0;
  bool border = false;
  std::string caption;
  int32_t background = -1;     // background resource; -1 the built-in picture
  int32_t button_sprite = -1;  // sprite resource; -1 the built-in pictures
};

MessageSettings& Message();

// The shortcut of a button text: the character after the last "&" among
// the first length - 1 characters, in upper case; 0 for none.
int ButtonShortcut(std::string_view text);
// The text a button shows: "&" marks dropped, "&&" as "&".
std::string ButtonCaption(std::string_view text);
// The upper case of a Windows-1252 character.
unsigned char UpperWindows1252(unsigned char c);

// Where everything goes, in client coordinates.
struct MessageLayout {
  int width = 0, height = 0;
  int label_x = 24, label_y = 16, label_width = 0;
  std::array<int, 3> button_x{};
  int button_y = 0;
  int edit_x = 24, edit_y = 0, edit_width = 0;
};

struct MessageMetrics {
  int picture_width = 0;  // the background picture
  int label_height = 0;   // the text wrapped to the label width
  int button_width = 0;
  int button_height = 0;
  int edit_height = 0;
  bool edit_visible = false;
};

// The layout for [metrics] with the forced sizes of [settings]. The label
// height is measured for the label width LayoutMessage gives, so callers
// lay out once to learn the width, measure, and lay out again.
MessageLayout LayoutMessage(const MessageSettings& settings, const MessageMetrics& metrics);

// The button (0 for Escape) that a key or a typed character chooses, -1
// for none. [shortcuts] are the buttons' shortcuts (0: none or hidden).
int ChoiceForKey(int vk, bool ctrl, const std::array<int, 3>& shortcuts);
int ChoiceForCharacter(unsigned char c, bool edit_visible, const std::array<int, 3>& shortcuts);

struct MessageRequest {
  std::string text;  // with line breaks already made
  std::array<std::string, 3> buttons;  // empty: hidden
  bool edit = false;
  std::string edit_text;  // the edit box's starting text
};

struct MessageAnswer {
  int button = 1;  // 0 when closed with Escape
  std::string text;
};

struct MessagePictures;

// The dialog as a window over the game: the keys of ChoiceForKey and
// ChoiceForCharacter or a click on a button choose.
class MessageWindow final : public ModalDialog {
 public:
  explicit MessageWindow(const MessageRequest& request);
  ~MessageWindow() override;
  bool Frame(const DialogInput& input, int width, int height) override;
  const MessageAnswer& answer() const { return answer_; }

 private:
  bool ChooseFromInput(const DialogInput& input);
  void DrawEdit(const MessageLayout& layout, float x, float y);
  bool DrawButton(int index, const MessageLayout& layout, float x, float y);

  MessageRequest request_;
  MessageAnswer answer_;
  std::array<int, 3> shortcuts_{};
  std::unique_ptr<MessagePictures> pictures_;
  bool closed_ = false;
  bool first_frame_ = true;
};

// Shows the dialog and waits for the answer. Without a person: the
// script's answer or the default (button 1, the starting text).
MessageAnswer ShowMessageDialog(const MessageRequest& request);

}  // namespace vendrel::dialogs
