// Game colours (red + 256 green + 65536 blue) and the colour models the
// game's colour functions use. Hue, saturation and value are bytes 0..255.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vendrel::graphics {

// Channels of a game colour: round(c) mod 256 and so on, with the
// remainder of truncating division (negative colours give negative parts).
int64_t ColorRed(double color);
int64_t ColorGreen(double color);
int64_t ColorBlue(double color);
// round(r) + 256 round(g) + 65536 round(b), not clamped.
double MakeColorRgb(double red, double green, double blue);
// Each argument is taken as a byte (rounded, low eight bits).
int32_t MakeColorHsv(double hue, double saturation, double value);
int32_t ColorHue(double color);
int32_t ColorSaturation(double color);
int32_t ColorValue(double color);
// Per channel round((1 - amount) c1 + amount c2), kept within 0..255.
// Inline: particle systems merge colours for every particle every step.
inline int32_t MergeColor(int64_t color1, int64_t color2, double amount) {
  if (std::isnan(amount)) amount = 0;
  const uint32_t a = uint32_t(color1), b = uint32_t(color2);
  int32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double c1 = double((a >> shift) & 0xFF), c2 = double((b >> shift) & 0xFF);
    double channel = std::nearbyint((1 - amount) * c1 + amount * c2);
    if (std::isnan(channel)) channel = 0;  // an infinite amount
    result |= int32_t(std::clamp(channel, 0.0, 255.0)) << shift;
  }
  return result;
}

}  // namespace vendrel::graphics
