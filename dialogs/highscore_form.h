// The high-score table shown in a window of its own, with a place being
// entered: ten rows of place, name and score, the caption and the closing
// hint, in the settings' colours, font and background.
#pragma once

#include <string>

#include "dialogs/highscore_table.h"
#include "dialogs/modal_session.h"

namespace vendrel::dialogs {

// The name typed at the new place. Escape or Enter closes the table;
// Backspace removes the last typed character; characters from code 32 on
// are appended.
class HighscoreWindow final : public ModalDialog {
 public:
  // [new_place]: the 0-based place being entered, -1 for none.
  HighscoreWindow(const HighscoreTable& table, int new_place);
  ~HighscoreWindow() override;
  bool Frame(const DialogInput& input, int width, int height) override;
  const std::string& typed_name() const { return typed_; }

 private:
  HighscoreTable table_;
  int new_place_;
  std::string typed_;
  DialogTexture background_;
};

// Shows the table (with [new_place] being entered) and gives the typed
// name. Without a person: the script's "text" answer, else "".
std::string ShowHighscoreTable(const HighscoreTable& table, int new_place);

}  // namespace vendrel::dialogs
