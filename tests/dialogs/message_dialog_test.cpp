/*
 * Checks the pure helpers behind the message dialog and popup menu. Button text is split into a
 * shortcut and a caption, and keys and typed characters are mapped to a button choice. Dialog
 * geometry is computed from measured metrics and optional forced sizes, font settings are merged
 * field by field, and menu text is split into numbered items. Each test feeds fixed inputs and
 * compares exact outputs.
 */
#include "dialogs/message_dialog.h"

#include <gtest/gtest.h>

#include "dialogs/popup_menu.h"

namespace vendrel::testing {
namespace {

using dialogs::ButtonCaption;
using dialogs::ButtonShortcut;
using dialogs::ChoiceForCharacter;
using dialogs::ChoiceForKey;

TEST(MessageDialog, ButtonShortcutsAndCaptions) {
  struct Case {
    const char* text;
    int shortcut;
    const char* caption;
  };
  // The letter after the last single & becomes the upper-cased shortcut, and every marker drops
  // out of the caption. With & at the end or no & at all the shortcut is 0. A doubled & shows as
  // one & in the caption, while the test still expects X as the shortcut.
  const Case cases[] = {
      {"&Retry", 'R', "Retry"},     {"re&try", 'T', "retry"},
      {"&a&b", 'B', "ab"},          {"Ok&", 0, "Ok"},  // a trailing & defines none
      {"", 0, ""},                  {"No", 0, "No"},
      {"&&x", 'X', "&x"},           {"\xE9&\xE9t\xE9", 0xC9, "\xE9\xE9t\xE9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonShortcut(c.text), c.shortcut) << c.text;
    EXPECT_EQ(ButtonCaption(c.text), c.caption) << c.text;
  }
}

TEST(MessageDialog, KeysChooseButtons) {
  // Per-button shortcuts: button 1 answers R, button 2 has none and button 3 answers C.
  const std::array<int, 3> shortcuts = {'R', 0, 'C'};
  struct KeyCase {
    int vk;
    bool ctrl;
    int choice;
  };
  // Choices are button numbers from 1, with 0 for Escape and -1 for no choice. Enter picks button
  // 1. A shortcut letter pressed as a key counts only with Ctrl held, so bare R and Space as keys
  // choose nothing.
  const KeyCase keys[] = {
      {27, false, 0},  {13, false, 1}, {'R', false, -1}, {'R', true, 1},
      {'C', true, 3},  {'X', true, -1}, {32, false, -1},
  };
  for (const KeyCase& k : keys)
    EXPECT_EQ(ChoiceForKey(k.vk, k.ctrl, shortcuts), k.choice) << k.vk << " ctrl " << k.ctrl;
  struct CharacterCase {
    unsigned char c;
    bool edit;
    int choice;
  };
  // Typed characters match shortcuts in either case and Space picks button 1. With the edit flag
  // set, the same characters choose nothing.
  const CharacterCase characters[] = {
      {'r', false, 1}, {'R', false, 1}, {'c', false, 3}, {' ', false, 1},
      {'x', false, -1}, {'r', true, -1}, {' ', true, -1},
  };
  for (const CharacterCase& c : characters)
    EXPECT_EQ(ChoiceForCharacter(c.c, c.edit, shortcuts), c.choice) << c.c << " edit " << c.edit;
  // Without buttons only Escape, Enter and Space close.
  const std::array<int, 3> none = {0, 0, 0};
  EXPECT_EQ(ChoiceForCharacter('a', false, none), -1);
  EXPECT_EQ(ChoiceForCharacter(' ', false, none), 1);
}

TEST(MessageDialog, Layout) {
  dialogs::MessageSettings settings;
  dialogs::MessageMetrics metrics;
  metrics.picture_width = 361;
  metrics.label_height = 40;
  metrics.button_width = 88;
  metrics.button_height = 26;
  metrics.edit_height = 20;
  // Worked numbers: the width is the picture width 361 and the label is 361 - 2*24 = 313 wide. The
  // height is label plus button plus 48. The buttons sit at the 24 margin, at (361-88)/2 = 136.5
  // truncated to 136, and at 361-88-24 = 249, all 16 above the bottom.
  dialogs::MessageLayout layout = dialogs::LayoutMessage(settings, metrics);
  EXPECT_EQ(layout.width, 361);
  EXPECT_EQ(layout.label_width, 313);
  EXPECT_EQ(layout.height, 40 + 26 + 48);
  EXPECT_EQ(layout.button_x, (std::array<int, 3>{24, 136, 249}));
  EXPECT_EQ(layout.button_y, layout.height - 26 - 16);

  metrics.edit_visible = true;
  // Showing the edit box adds its height plus a 16 gap; the box sits 16 above the buttons and has
  // the label's width.
  layout = dialogs::LayoutMessage(settings, metrics);
  EXPECT_EQ(layout.height, 40 + 26 + 48 + 20 + 16);
  EXPECT_EQ(layout.edit_y, layout.button_y - 20 - 16);
  EXPECT_EQ(layout.edit_width, 313);

  settings.forced_width = 500;
  settings.forced_height = 300;
  // Forced sizes replace the computed ones, and the last button follows the right margin of the
  // new width.
  layout = dialogs::LayoutMessage(settings, metrics);
  EXPECT_EQ(layout.width, 500);
  EXPECT_EQ(layout.height, 300);
  EXPECT_EQ(layout.button_x[2], 500 - 88 - 24);
  // Sizes below 1 mean automatic.
  settings.forced_width = 0;
  settings.forced_height = -5;
  EXPECT_EQ(dialogs::LayoutMessage(settings, metrics).width, 361);
}

TEST(MessageDialog, FontSettingsKeepWhatIsLeftOut) {
  dialogs::DialogFontSetting font{"Arial", 10, 255, 0};
  // An empty name and a size or colour of -1 keep the current values, while the style is always
  // taken.
  dialogs::ApplyFontSetting(font, "", -1, -1, 3);
  EXPECT_EQ(font.name, "Arial");
  EXPECT_EQ(font.size, 10);
  EXPECT_EQ(font.color, 255);
  EXPECT_EQ(font.style, 3);
  // Zero is a real value for size and colour, not a keep marker.
  dialogs::ApplyFontSetting(font, "Courier New", 0, 0, 1);
  EXPECT_EQ(font.name, "Courier New");
  EXPECT_EQ(font.size, 0);
  EXPECT_EQ(font.color, 0);
  EXPECT_EQ(font.style, 1);
}

TEST(PopupMenu, SeparatorsGetNoNumber) {
  // Items split at each |. A lone - is a separator numbered -1, and the others take numbers 0 to 3
  // in order, including the empty one between ||.
  const std::vector<dialogs::MenuItem> items = dialogs::ParseMenu("a|-|b||c");
  ASSERT_EQ(items.size(), 5u);
  const std::pair<const char*, int> expected[] = {{"a", 0}, {"-", -1}, {"b", 1}, {"", 2}, {"c", 3}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].text, expected[i].first);
    EXPECT_EQ(items[i].number, expected[i].second);
  }
  // Empty text still yields one item.
  EXPECT_EQ(dialogs::ParseMenu("").size(), 1u);
}

}  // namespace
}  // namespace vendrel::testing
