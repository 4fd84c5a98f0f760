#include "particles/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "graphics/texture.h"
#include "particles/types.h"

namespace vendrel::particles {
namespace {

constexpr double kPi = std::numbers::pi;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// 1 inside, 0 outside, a one-pixel ramp between: an edge at signed
// distance [d] (negative inside).
double Edge(double d) { return Clamp01(0.5 - d); }

// A smooth value noise in [0, 1) on a grid of [cell] pixels, from a fixed
// hash: the same picture every run, and the game's random sequence is not
// touched.
double Hash(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return double(h & 0xFFFFFF) / double(0x1000000);
}

double ValueNoise(double x, double y, double cell, int salt) {
  const double gx = x / cell, gy = y / cell;
  const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
  double fx = gx - x0, fy = gy - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const double top = Hash(x0, y0, salt) * (1 - fx) + Hash(x0 + 1, y0, salt) * fx;
  const double bottom = Hash(x0, y0 + 1, salt) * (1 - fx) + Hash(x0 + 1, y0 + 1, salt) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Three octaves of value noise, in [0, 1).
double Turbulence(double x, double y, int salt) {
  return 0.5 * ValueNoise(x, y, 16, salt) + 0.3 * ValueNoise(x, y, 8, salt + 1) +
         0.2 * ValueNoise(x, y, 4, salt + 2);
}

// Distance from (px, py) to the segment from (ax, ay) to (bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Whether (x, y), relative to the centre, lies inside a five-pointed star
// with outer radius [outer] and inner radius [inner], point upwards.
double StarCoverage(double x, double y, double outer, double inner) {
  // Distance to the star's outline, by the polygon of its ten corners.
  std::array<std::array<double, 2>, 10> corners;
  for (int k = 0; k < 10; ++k) {
    const double r = k % 2 == 0 ? outer : inner;
    const double a = -kPi / 2 + k * kPi / 5;
    corners[size_t(k)] = {r * std::cos(a), r * std::sin(a)};
  }
  bool inside = false;
  double nearest = 1e9;
  for (size_t k = 0, j = 9; k < 10; j = k++) {
    const auto& a = corners[k];
    const auto& b = corners[j];
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
      inside = !inside;
    nearest = std::min(nearest, SegmentDistance(x, y, a[0], a[1], b[0], b[1]));
  }
  return Edge(inside ? -nearest : nearest);
}

// The coverage of one pixel centre (x, y), measured from the image centre,
// by shape [shape]; r is the distance from the centre.
double ShapeCoverage(int shape, double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  const double angle = std::atan2(y, x);
  switch (shape) {
    case 0:  // pixel: a dot of a few pixels
      return Edge(r - 1.5);
    case 1:  // disk
      return Edge(r - 30);
    case 2:  // square
      return Edge(std::max(std::abs(x), std::abs(y)) - 28);
    case 3:  // line: a thin horizontal bar, fading towards its ends
      return Edge(std::abs(y) - 1.5) * Clamp01((31 - std::abs(x)) / 6);
    case 4:  // star
      return StarCoverage(x, y, 30, 12);
    case 5:  // circle: a thin outline
      return Edge(std::abs(r - 28) - 1.5);
    case 6: {  // ring: a soft band
      const double d = (r - 24) / 5;
      return std::exp(-d * d) * Edge(r - 31);
    }
    case 7:  // sphere: bright in the middle, soft towards the edge
      return Edge(r - 30) * std::sqrt(Clamp01(1 - (r / 30) * (r / 30)));
    case 8: {  // flare: a glow with four long rays
      const double glow = std::pow(Clamp01(1 - r / 30), 2.5);
      const double rays = Clamp01(1 - r / 31) *
                          (std::exp(-std::abs(x) * 0.9) + std::exp(-std::abs(y) * 0.9));
      return Clamp01(glow + rays);
    }
    case 9: {  // spark: eight thin rays from a small core
      const double ray = std::pow(std::abs(std::cos(4 * angle)), 40.0);
      return Clamp01(Edge(r - 3) + ray * Clamp01(1 - r / 31));
    }
    case 10: {  // explosion: a ragged, bright ball
      const double ragged = 20 + 10 * Turbulence(x + 32, y + 32, 10);
      return Clamp01((ragged - r) / 6) * (0.55 + 0.45 * Turbulence(x + 32, y + 32, 20));
    }
    case 11: {  // cloud: a soft, lumpy blob
      const double lumpy = 18 + 12 * Turbulence(x + 32, y + 32, 30);
      return Clamp01((lumpy - r) / 12) * (0.7 + 0.3 * Turbulence(x + 32, y + 32, 40));
    }
    case 12: {  // smoke: thin wisps fading outwards
      const double falloff = Clamp01(1 - r / 30);
      return Clamp01(falloff * (Turbulence(x + 32, y + 32, 50) * 1.6 - 0.2));
    }
    case 13: {  // snow: a six-armed flake with side branches
      double d = 1e9;
      for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3;
        const double cx = std::cos(a), cy = std::sin(a);
        d = std::min(d, SegmentDistance(x, y, 0, 0, 28 * cx, 28 * cy));
        for (double along : {12.0, 20.0}) {
          const double bx = along * cx, by = along * cy;
          const double len = along == 12.0 ? 8 : 5;
          for (double side : {-1.0, 1.0}) {
            const double ba = a + side * kPi / 4;
            d = std::min(d, SegmentDistance(x, y, bx, by, bx + len * std::cos(ba),
                                            by + len * std::sin(ba)));
          }
        }
      }
      return Edge(d - 1.5);
    }
    default:
      return 0;
  }
}

std::array<int, kShapeCount>& Textures() {
  static std::array<int, kShapeCount> textures = [] {
    std::array<int, kShapeCount> none;
    none.fill(-1);
    return none;
  }();
  return textures;
}

}  // namespace

std::vector<uint8_t> ShapeAlpha(int shape) {
  std::vector<uint8_t> alpha(size_t(kShapeSize) * kShapeSize, 0);
  for (int row = 0; row < kShapeSize; ++row) {
    for (int column = 0; column < kShapeSize; ++column) {
      const double x = column + 0.5 - kShapeOrigin, y = row + 0.5 - kShapeOrigin;
      alpha[size_t(row) * kShapeSize + size_t(column)] =
          uint8_t(std::lround(Clamp01(ShapeCoverage(shape, x, y)) * 255));
    }
  }
  return alpha;
}

int ShapeTexture(int shape) {
  if (shape < 0 || shape >= kShapeCount) return -1;
  int& texture = Textures()[size_t(shape)];
  // The texture table is emptied when a drawing device is made; build again
  // then.
  if (texture < 0 || !graphics::TextureExists(texture)) {
    const std::vector<uint8_t> alpha = ShapeAlpha(shape);
    texture = graphics::TextureFromAlphaMap(kShapeSize, kShapeSize, alpha.data());
  }
  return texture;
}

}  // namespace vendrel::particles
