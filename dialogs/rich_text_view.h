// A rich document laid out for a width and drawn into an ImGui draw list:
// words filled into lines greedily, each in its run's font, size, style
// and colour, lines aligned as their paragraph asks, tabs at every 48
// pixels.
#pragma once

#include <vector>

#include "dialogs/rich_text.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace vendrel::dialogs {

class RichTextView {
 public:
  explicit RichTextView(const RichDocument& document) : document_(document) {}

  // Lays the document out at [width] pixels; gives its height.
  float Layout(float width);
  // Draws the last layout with its top-left corner at ([x], [y]).
  void Draw(ImDrawList& draw, float x, float y) const;

 private:
  struct Piece {
    ImFont* font = nullptr;
    std::string text;  // UTF-8
    float x = 0, width = 0;
    uint32_t color = 0;
    bool underline = false;
  };
  struct Line {
    float y = 0, height = 0, ascent = 0;
    std::vector<Piece> pieces;
  };

  const RichDocument& document_;
  std::vector<Line> lines_;
};

}  // namespace vendrel::dialogs
