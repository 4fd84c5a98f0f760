/*
 * Converts between game colours (red in the low byte, then green, then blue) and hue, saturation
 * and value bytes. Every double input goes through Round, which maps NaN to 0 and clamps to ±4e18
 * before rounding to nearest, so huge values cannot overflow int64. ToHsv serves the three HSV
 * readers, which scale its degrees and fractions to 0..255 and truncate.
 */
#include "graphics/color.h"

#include <algorithm>
#include <cmath>

namespace vendrel::graphics {

namespace {

int64_t Round(double value) {
  if (std::isnan(value)) return 0;
  return int64_t(std::nearbyint(std::clamp(value, -4.0e18, 4.0e18)));
}

struct Hsv {
  double hue, saturation, value;  // degrees, 0..1, 0..1
};

Hsv ToHsv(double color) {
  // Only the low 32 bits are kept, so a negative colour wraps: -1 becomes 0xFFFFFFFF, with every
  // channel at 255.
  uint32_t c = uint32_t(Round(color));
  double r = double(c & 0xFF) / 255, g = double((c >> 8) & 0xFF) / 255,
         b = double((c >> 16) & 0xFF) / 255;
  double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
  // Black and greys have delta 0 and so saturation 0, which leaves their hue at 0.
  Hsv hsv{0, max == 0 ? 0 : delta / max, max};
  if (hsv.saturation != 0) {
    if (r == max) {
      hsv.hue = (g - b) * 60 / delta;
    } else if (g == max) {
      hsv.hue = (b - r) * 60 / delta + 120;
    } else {
      hsv.hue = (r - g) * 60 / delta + 240;
    }
    // Magenta (r = b = 1, g = 0) takes the red branch: (0 - 1) * 60 / 1 = -60, which becomes 300.
    if (hsv.hue < 0) hsv.hue += 360;
  }
  return hsv;
}

}  // namespace

int64_t ColorRed(double color) { return Round(color) % 256; }
int64_t ColorGreen(double color) { return (Round(color) / 256) % 256; }
int64_t ColorBlue(double color) { return (Round(color) / 65536) % 256; }

double MakeColorRgb(double red, double green, double blue) {
  return double(Round(red)) + 256.0 * double(Round(green)) + 65536.0 * double(Round(blue));
}

int32_t MakeColorHsv(double hue, double saturation, double value) {
  // A hue byte is scaled to degrees, so 128 gives about 180.7. The byte 255 gives 360, which is
  // folded to 0 below, making 255 the same hue as 0.
  double h = double(Round(hue) & 0xFF) * 360 / 255;
  double s = double(Round(saturation) & 0xFF) / 255;
  double v = double(Round(value) & 0xFF) / 255;
  if (h == 360) h = 0;
  double r, g, b;
  if (s == 0) {
    r = g = b = v;
  } else {
    // h is below 360 here, so the sector is 0..5, and the default case handles sector 5.
    int sector = int(h / 60);
    double f = h / 60 - sector;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
      case 0: r = v; g = t; b = p; break;
      case 1: r = q; g = v; b = p; break;
      case 2: r = p; g = v; b = t; break;
      case 3: r = p; g = q; b = v; break;
      case 4: r = t; g = p; b = v; break;
      default: r = v; g = p; b = q; break;
    }
  }
  // Channels are truncated, not rounded: 0.5 * 255 = 127.5 gives 127.
  auto byte = [](double channel) { return int32_t(std::trunc(channel * 255)); };
  return byte(r) + 256 * byte(g) + 65536 * byte(b);
}

// Pure green has a hue of 120 degrees, which gives trunc(120 * 255 / 360) = 85.
int32_t ColorHue(double color) { return int32_t(std::trunc(ToHsv(color).hue * 255 / 360)); }
int32_t ColorSaturation(double color) { return int32_t(std::trunc(ToHsv(color).saturation * 255)); }
int32_t ColorValue(double color) { return int32_t(std::trunc(ToHsv(color).value * 255)); }

}  // namespace vendrel::graphics
