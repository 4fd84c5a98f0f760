// Rich text as the game information window and show_text show it: an RTF
// document read into paragraphs of runs that share one font, size, style
// and colour. Text is Windows-1252, as everywhere in the game.
//
// What is read: the font and colour tables, \f \fs \b \i \ul \ulnone \cf
// \plain, the paragraph alignments \ql \qc \qr \qj with \pard, \par and
// \line, \tab, escaped characters (\' hex, \{ \} \\, \~), \u with its
// fallback skipping (\uc), and the named quotes, dashes and bullet.
// Destinations that hold no visible text (style sheet, document
// information, pictures, headers, "\*" groups...) are skipped. A text
// that does not start with "{\rtf" is read as plain text, one paragraph a
// line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::dialogs {

enum class RichAlign { Left, Center, Right, Justify };

struct RichRun {
  std::string text;  // Windows-1252; "\n" is a line break, "\t" a tab
  std::string font = "Arial";
  int half_points = 24;  // the size in half points (\fs)
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int32_t color = 0;  // a game colour (red in the low byte)
};

struct RichParagraph {
  RichAlign align = RichAlign::Left;
  std::vector<RichRun> runs;
};

struct RichDocument {
  std::vector<RichParagraph> paragraphs;
  // The text of all paragraphs, each ended by "\n" (for tests and echoes).
  std::string PlainText() const;
};

RichDocument ParseRichText(std::string_view text);

}  // namespace vendrel::dialogs
