/*
 * Lays out a RichDocument into lines of positioned pieces for a given width, then draws them with
 * an ImDrawList. Draw only reads lines_, which Layout fills, so Layout must run first and again
 * whenever the width changes; it returns the total height. Each run gets its ImGui font from
 * DialogFont by name, size, bold and italic. Words with their trailing spaces are measured and
 * wrapped greedily, and each line is shifted afterwards for its paragraph's alignment.
 */
#include "dialogs/rich_text_view.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_fonts.h"
#include "dialogs/dialog_pictures.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

constexpr float kTabStop = 48.0f;

ImFont* RunFont(const RichRun& run) {
  DialogFontSpec spec;
  spec.name = run.font;
  // Half points to pixels at a factor of 2/3: 24 half points (12 points) give 16 pixels, at least
  // 1.
  spec.pixels = std::max(1, int(std::lround(run.half_points * 2.0 / 3.0)));
  spec.bold = run.bold;
  spec.italic = run.italic;
  return DialogFont(spec);
}

float TextWidth(ImFont* font, const std::string& text) {
  // The huge wrap width keeps the measurement on one line, so x is the text's full width.
  return font->CalcTextSizeA(font->FontSize, 1e9f, 0.0f, text.c_str()).x;
}

}  // namespace

float RichTextView::Layout(float width) {
  lines_.clear();
  float y = 0;
  for (const RichParagraph& paragraph : document_.paragraphs) {
    // Each paragraph starts with one line, so an empty paragraph still takes a line's height.
    std::vector<Line> lines(1);
    float pen = 0;
    auto new_line = [&]() {
      lines.emplace_back();
      pen = 0;
    };
    for (const RichRun& run : paragraph.runs) {
      ImFont* font = RunFont(run);
      Line* line = &lines.back();
      // A line's height and ascent are the largest of its fonts', so mixed sizes share one
      // baseline.
      line->height = std::max(line->height, font->FontSize * 1.15f);
      line->ascent = std::max(line->ascent, font->Ascent);
      size_t i = 0;
      while (i < run.text.size()) {
        const char c = run.text[i];
        if (c == '\n') {
          new_line();
          // A line begun by "\n" takes the current run's metrics; later runs can still raise them.
          lines.back().height = font->FontSize * 1.15f;
          lines.back().ascent = font->Ascent;
          ++i;
          continue;
        }
        if (c == '\t') {
          // Tabs advance to the next multiple of 48: pen 0 goes to 48, 48 to 96, 50 to 96.
          pen = (std::floor(pen / kTabStop) + 1) * kTabStop;
          ++i;
          continue;
        }
        // A word with the spaces after it.
        size_t end = i;
        while (end < run.text.size() && run.text[end] != ' ' && run.text[end] != '\n' &&
               run.text[end] != '\t')
          ++end;
        while (end < run.text.size() && run.text[end] == ' ') ++end;
        Piece piece;
        piece.font = font;
        // ImGui draws UTF-8, so each piece is converted from Windows-1252 here.
        piece.text = platform::Utf8FromCp1252(std::string_view(run.text).substr(i, end - i));
        piece.width = TextWidth(font, piece.text);
        piece.color = ImColorOf(run.color);
        piece.underline = run.underline;
        // With width 100, pen 80 and a 30-pixel word, the word wraps; a word at pen 0 never wraps,
        // so one wider than the width overflows on its own line.
        if (pen > 0 && pen + piece.width > width) {
          new_line();
          lines.back().height = font->FontSize * 1.15f;
          lines.back().ascent = font->Ascent;
        }
        piece.x = pen;
        pen += piece.width;
        lines.back().pieces.push_back(std::move(piece));
        i = end;
      }
    }
    for (Line& line : lines) {
      // A line without runs takes the current ImGui font's size, with ascent at 0.8 of it.
      if (line.height == 0) {
        line.height = ImGui::GetFontSize() * 1.15f;
        line.ascent = ImGui::GetFontSize() * 0.8f;
      }
      float used = 0;
      // The right edge includes trailing spaces, which therefore count in centring and right
      // alignment.
      for (const Piece& piece : line.pieces) used = std::max(used, piece.x + piece.width);
      float shift = 0;
      // Width 200 with 120 used shifts a centred line by 40; overflowing lines are not shifted,
      // and Justify is laid out as Left.
      if (paragraph.align == RichAlign::Center) shift = std::max(0.0f, (width - used) / 2);
      if (paragraph.align == RichAlign::Right) shift = std::max(0.0f, width - used);
      for (Piece& piece : line.pieces) piece.x += shift;
      line.y = y;
      y += line.height;
      lines_.push_back(std::move(line));
    }
  }
  return y;
}

void RichTextView::Draw(ImDrawList& draw, float x, float y) const {
  for (const Line& line : lines_) {
    for (const Piece& piece : line.pieces) {
      // Pieces of one line share its baseline.
      const float top = y + line.y + line.ascent - piece.font->Ascent;
      draw.AddText(piece.font, piece.font->FontSize, ImVec2(x + piece.x, top), piece.color,
                   piece.text.c_str());
      if (piece.underline) {
        // The underline runs one pixel below the baseline across the piece's width, trailing
        // spaces included.
        const float base = y + line.y + line.ascent + 1.0f;
        draw.AddLine(ImVec2(x + piece.x, base), ImVec2(x + piece.x + piece.width, base),
                     piece.color);
      }
    }
  }
}

}  // namespace vendrel::dialogs
