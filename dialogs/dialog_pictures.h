// Pictures and text as dialogs draw them: game images as device textures
// (a transparent picture made clear where it has the colour of its
// bottom-left pixel), the built-in pictures of the message dialog, and the
// Windows-1252 text of the game as the UTF-8 that ImGui draws.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogs/dialog_renderer.h"
#include "runner/stream.h"

struct ImVec4;

namespace vendrel::dialogs {

DialogTexture PictureTexture(const runner::CBitmap32& bitmap, bool transparent);

// The message dialog's own background (only its width counts: it is
// stretched over the dialog) and its normal, mouse-over and pressed
// button pictures.
runner::CBitmap32 BuiltInMessageBackground();
std::array<runner::CBitmap32, 3> BuiltInButtonPictures();

std::string Utf8FromGame(std::string_view text);
std::string GameFromUtf8(std::string_view text);

// A game colour (red in the low byte) as an ImGui colour.
uint32_t ImColorOf(int32_t game_color, int alpha = 255);

}  // namespace vendrel::dialogs
