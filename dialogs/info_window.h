// The game information window (F1 and show_info): the game's rich-text
// page in a window placed, sized and framed as the game's information
// settings say, or covering the game window's client area. Escape closes
// it. Marked modal, it is drawn over the game while the game waits;
// otherwise it opens as a window of its own beside the game window and
// the game goes on. load_info replaces its text.
#pragma once

#include <string>

#include "dialogs/modal_session.h"
#include "dialogs/rich_text.h"
#include "dialogs/rich_text_view.h"

namespace vendrel::dialogs {

class InfoWindow final : public ModalDialog {
 public:
  // [fills_area]: the page fills the whole drawing area (a window of its
  // own) instead of a window placed over the game.
  explicit InfoWindow(bool fills_area);
  bool Frame(const DialogInput& input, int width, int height) override;

 private:
  bool fills_area_;
  RichDocument document_;
  RichTextView view_;
};

// Shows the game information: when it is marked modal (or no window of
// its own can open) waits until it is closed, otherwise opens it beside
// the game, or brings it to the front with the current text when it is
// open already. Without a person: prints its caption and text on stderr
// and goes on.
void ShowGameInformation();

// Takes the input of the information window beside the game and redraws
// it; closes it when the person did. Called with the window system's
// messages.
void UpdateInformationWindow();

// Closes the information window beside the game, if open.
void CloseInformationWindow();

// Replaces the information text with the contents of the file [game_name];
// false (the text unchanged) when the file cannot be read.
bool LoadGameInformation(const std::string& game_name);

}  // namespace vendrel::dialogs
