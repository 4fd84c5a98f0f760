// The game information window (F1 and show_info): the game's rich-text
// page in a window placed, sized and framed as the game's information
// settings say, or covering the game window's client area. Escape closes
// it. load_info replaces its text.
#pragma once

#include <string>

#include "dialogs/modal_session.h"
#include "dialogs/rich_text.h"
#include "dialogs/rich_text_view.h"

namespace vendrel::dialogs {

class InfoWindow final : public ModalDialog {
 public:
  InfoWindow();
  bool Frame(const DialogInput& input, int width, int height) override;

 private:
  RichDocument document_;
  RichTextView view_;
};

// Shows the game information and waits until it is closed (the game waits
// while the window is open, whether or not it is marked modal). Without a
// person: prints its caption and text on stderr and goes on.
void ShowGameInformation();

// Replaces the information text with the contents of the file [game_name];
// false (the text unchanged) when the file cannot be read.
bool LoadGameInformation(const std::string& game_name);

}  // namespace vendrel::dialogs
