// Pictures as dialogs draw them: game images as device textures (a
// transparent picture made clear where it has the colour of its
// bottom-left pixel), the built-in pictures of the message dialog, and
// game colours as ImGui colours. Game text (Windows-1252) goes to ImGui as
// UTF-8 through platform/system_services.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/stream.h"
#include "dialogs/dialog_renderer.h"

struct ImVec4;

namespace vendrel::dialogs {

DialogTexture PictureTexture(const runner::CBitmap32& bitmap, bool transparent);

// The message dialog's own background (only its width counts: it is
// stretched over the dialog) and its normal, mouse-over and pressed
// button pictures.
runner::CBitmap32 BuiltInMessageBackground();
std::array<runner::CBitmap32, 3> BuiltInButtonPictures();

// A game colour (red in the low byte) as an ImGui colour.
uint32_t ImColorOf(int32_t game_color, int alpha = 255);

}  // namespace vendrel::dialogs
