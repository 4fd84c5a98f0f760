// Pop-up menus of game code (show_menu, show_menu_pos): the items of a
// text split at "|", "-" items being separators without a number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vendrel::dialogs {

struct MenuItem {
  std::string text;
  int number = -1;  // -1 for a separator
};

std::vector<MenuItem> ParseMenu(std::string_view text);

// Pops the menu up at ([x], [y]) of the game window's client area and
// gives the number of the chosen item, or [default_choice] when the menu
// closes without a choice. Without a person: the script's "item" answer
// when it names an item, else [default_choice].
int ShowPopupMenu(const std::vector<MenuItem>& items, int x, int y, int default_choice);

}  // namespace vendrel::dialogs
