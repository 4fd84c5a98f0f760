/*
 * Makes the device textures and built-in gradient pictures that dialogs draw, and converts game
 * colours for ImGui.
 */
#include "dialogs/dialog_pictures.h"

#include <algorithm>


namespace vendrel::dialogs {

namespace {

// Mixes the three low bytes of a and b linearly by t, rounding to nearest, with full alpha. A t of
// 0 gives a and 1 gives b; 0.5 between 0x00 and 0xFF gives 0x80.
uint32_t Blend(uint32_t a, uint32_t b, double t) {
  uint32_t result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    result |= uint32_t(ca + (cb - ca) * t + 0.5) << shift;
  }
  return result;
}

// A vertical gradient from [top] to [bottom] with a one-pixel [edge].
runner::CBitmap32 Gradient(int width, int height, uint32_t top, uint32_t bottom, uint32_t edge) {
  runner::CBitmap32 bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    // Row y gets t = y / (height - 1), so the first row is top and the last is bottom. A one-row
    // bitmap stays top.
    const uint32_t row = Blend(top, bottom, height > 1 ? double(y) / (height - 1) : 0.0);
    for (int x = 0; x < width; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      bitmap.pixels[size_t(y) * size_t(width) + size_t(x)] = border ? edge : row;
    }
  }
  return bitmap;
}

}  // namespace

DialogTexture PictureTexture(const runner::CBitmap32& bitmap, bool transparent) {
  if (bitmap.Empty()) return {};
  if (!transparent) return MakeDialogTexture(bitmap.pixels.data(), bitmap.width, bitmap.height);
  std::vector<uint32_t> pixels = bitmap.pixels;
  // The key is the first pixel of the last row, compared without alpha. Every pixel of that colour
  // becomes 0, fully clear.
  const uint32_t key = pixels[size_t(bitmap.height - 1) * size_t(bitmap.width)] & 0xFFFFFF;
  for (uint32_t& pixel : pixels)
    if ((pixel & 0xFFFFFF) == key) pixel = 0;
  return MakeDialogTexture(pixels.data(), bitmap.width, bitmap.height);
}

runner::CBitmap32 BuiltInMessageBackground() {
  return Gradient(360, 64, 0xFF4A5A78, 0xFF1E2636, 0xFF8090B0);
}

std::array<runner::CBitmap32, 3> BuiltInButtonPictures() {
  return {Gradient(88, 26, 0xFF50688C, 0xFF2C3A52, 0xFF9AAAC8),
          Gradient(88, 26, 0xFF6A86B4, 0xFF3A4E70, 0xFFC8D4EA),
          Gradient(88, 26, 0xFF2C3A52, 0xFF50688C, 0xFFC8D4EA)};
}

uint32_t ImColorOf(int32_t game_color, int alpha) {
  // ImGui packs red in the low byte too.
  return (uint32_t(std::clamp(alpha, 0, 255)) << 24) | (uint32_t(game_color) & 0xFFFFFF);
}

}  // namespace vendrel::dialogs
