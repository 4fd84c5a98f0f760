// The fourteen built-in particle shapes (pt_shape_pixel .. pt_shape_snow):
// 64 by 64 white images whose alpha draws the shape, made procedurally and
// put into textures the first time a shape is drawn.
#pragma once

#include <cstdint>
#include <vector>

namespace vendrel::particles {

inline constexpr int kShapeSize = 64;
inline constexpr int kShapeOrigin = 32;

// The alpha of each pixel of shape [shape] (0..13), rows from the top.
std::vector<uint8_t> ShapeAlpha(int shape);
// The texture id of shape [shape], made on first use; -1 for a shape
// outside 0..13 or without a drawing device.
int ShapeTexture(int shape);

}  // namespace vendrel::particles
