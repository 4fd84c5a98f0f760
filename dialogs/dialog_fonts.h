// The fonts of dialogs: system fonts found by fontconfig (Windows family
// names through their metric-compatible stand-ins) and rasterised by
// FreeType into Dear ImGui's font atlas, one atlas entry per family,
// pixel size and style, holding every Windows-1252 character.
#pragma once

#include <string>

struct ImFont;

namespace vendrel::dialogs {

struct DialogFontSpec {
  std::string name = "Arial";
  int pixels = 16;  // pixels per em
  bool bold = false;
  bool italic = false;
};

// The font for [spec]. A font asked for the first time is added to the
// atlas and can be drawn with from the next UpdateFontAtlas on; until then
// (and when no font file is found) the first font of the atlas stands in.
ImFont* DialogFont(const DialogFontSpec& spec);
// Pixels per em of a game font size in points (the size the text of a
// game is laid out for), with style bits 1 bold and 2 italic.
DialogFontSpec GameFontSpec(const std::string& name, int points, int style);

// Builds the atlas again when fonts were added since the last call, and
// uploads it when it changed or has no texture; to be called outside a
// frame. False when nothing changed.
bool UpdateFontAtlas();
// Frees the atlas texture at the end of a modal session, so that no
// texture outlives the device it was made on.
void ReleaseFontTexture();

}  // namespace vendrel::dialogs
