/*
 * Checks the RTF reader. ParseRichText builds a document of paragraphs made of formatted runs, and
 * PlainText flattens it back with one newline per paragraph. The cases cover escapes and special
 * characters, skipped destination groups, character formatting that opens and closes with groups,
 * alignment carried between paragraphs, and font tables written with or without inner groups.
 * Input without RTF markup is read as plain lines.
 */
#include "dialogs/rich_text.h"

#include <gtest/gtest.h>

namespace vendrel::testing {
namespace {

using dialogs::ParseRichText;
using dialogs::RichAlign;
using dialogs::RichDocument;

// Shared preamble: font 0 is Arial and the default, and font 1 is Times New Roman. The colour
// table starts with an empty entry, so \cf1 names red and \cf2 blue.
constexpr const char* kHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New "
    "Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

TEST(RichText, PlainTextOfSmallDocuments) {
  struct Case {
    std::string rtf;
    const char* text;
  };
  const Case cases[] = {
      {std::string(kHeader) + "Hello\\par World}", "Hello\nWorld\n"},
      {std::string(kHeader) + "a\\line b\\tab c\\par}", "a\nb\tc\n"},
      {std::string(kHeader) + "\\{x\\} \\\\ \\'e9t\\'e9\\~!}", "{x} \\ \xE9t\xE9\xA0!\n"},
      {std::string(kHeader) + "\\u8364?\\u233\\'e9 \\uc0\\u169 x}", "\x80\xE9 \xA9x\n"},
      {std::string(kHeader) + "{\\*\\generator Riched20;}{\\stylesheet{Normal;}}{\\info{\\title T}}Body}",
       "Body\n"},
      {std::string(kHeader) + "\\lquote a\\rquote \\ldblquote b\\rdblquote \\bullet\\endash\\emdash}",
       // The blank after a control word ends it and is no text.
       "\x91" "a\x92\x93" "b\x94\x95\x96\x97\n"},
      {std::string(kHeader) + "one\\par\\par three\\par }", "one\n\nthree\n"},
      {"plain\r\nlines\n\nthird", "plain\nlines\n\nthird\n"},
      {"", ""},
      {"{\\rtf1 unclosed {\\b group", "unclosed group\n"},
  };
  // Non-RTF input has \r\n folded to \n and a final newline added. Empty input gives nothing, and
  // unclosed groups still yield their text.
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.rtf).PlainText(), c.text) << c.rtf;
}

TEST(RichText, CharacterFormatting) {
  const RichDocument document = ParseRichText(
      std::string(kHeader) +
      "\\f1\\fs40 Big {\\b bold \\i both\\b0  italic}\\ul under\\ulnone  \\cf1 red\\cf2 "
      "blue\\plain  plain}");
  ASSERT_EQ(document.paragraphs.size(), 1u);
  const auto& runs = document.paragraphs[0].runs;
  struct Expected {
    const char* text;
    const char* font;
    int half_points;
    bool bold, italic, underline;
    int32_t color;
  };
  const Expected expected[] = {
      {"Big ", "Times New Roman", 40, false, false, false, 0},
      {"bold ", "Times New Roman", 40, true, false, false, 0},
      {"both", "Times New Roman", 40, true, true, false, 0},
      {" italic", "Times New Roman", 40, false, true, false, 0},
      {"under", "Times New Roman", 40, false, false, true, 0},
      {" ", "Times New Roman", 40, false, false, false, 0},
      {"red", "Times New Roman", 40, false, false, false, 255},
      {"blue", "Times New Roman", 40, false, false, false, 0xFF0000},
      {" plain", "Arial", 24, false, false, false, 0},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, expected[i].text) << i;
    EXPECT_EQ(runs[i].font, expected[i].font) << i;
    EXPECT_EQ(runs[i].half_points, expected[i].half_points) << i;
    EXPECT_EQ(runs[i].bold, expected[i].bold) << i;
    EXPECT_EQ(runs[i].italic, expected[i].italic) << i;
    EXPECT_EQ(runs[i].underline, expected[i].underline) << i;
    EXPECT_EQ(runs[i].color, expected[i].color) << i;
  }
}

TEST(RichText, ParagraphAlignment) {
  // \qr given just before \par still aligns the paragraph it ends. Alignment carries into the next
  // paragraph until \pard resets it to left, and closing text without \par still forms a
  // paragraph.
  const RichDocument document = ParseRichText(
      std::string(kHeader) + "\\qc centred\\par right\\qr\\par still right\\par\\pard left\\par "
                             "\\qj justified}");
  const RichAlign expected[] = {RichAlign::Center, RichAlign::Right, RichAlign::Right,
                                RichAlign::Left, RichAlign::Justify};
  ASSERT_EQ(document.paragraphs.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(document.paragraphs[i].align, expected[i]) << i;
}

TEST(RichText, FontTableWithoutGroups) {
  // Entries written straight inside \fonttbl, without their own groups, are still named. The text
  // has no \deff.
  const RichDocument document =
      ParseRichText("{\\rtf1{\\fonttbl\\f0 Courier New;\\f3 Verdana;}\\f3 x\\f0 y\\f9 z}");
  // All three runs land in the first paragraph; at() makes an empty list fail the test instead of
  // being read past.
  const auto& runs = document.paragraphs.at(0).runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].font, "Verdana");
  EXPECT_EQ(runs[1].font, "Courier New");
  EXPECT_EQ(runs[2].font, "Arial");  // an unknown font number keeps the default
}

}  // namespace
}  // namespace vendrel::testing
