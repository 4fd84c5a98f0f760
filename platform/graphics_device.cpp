/*
 * Helpers the device back ends share: vertex counts per primitive list, the power-of-two texture
 * size rule and the blend-factor range check.
 */
#include "platform/graphics_device.h"

#include <algorithm>

namespace vendrel::platform {

int VertexCountFor(PrimitiveType type, int count) {
  if (count <= 0) return 0;
  switch (type) {
    case PrimitiveType::PointList: return count;
    case PrimitiveType::LineList: return 2 * count;
    case PrimitiveType::LineStrip: return count + 1;
    case PrimitiveType::TriangleList: return 3 * count;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return count + 2;
  }
  return 0;
}

bool FitTextureSize(int& width, int& height, int max_size) {
  auto fit = [max_size](int& size) {
    const int wanted = std::max(size, 1);
    int power = 1;
    while (power < wanted && power < max_size) power *= 2;
    size = power;
    return wanted <= max_size;
  };
  // Both sizes are rounded before the test, even when the width fails: with max_size 256, 300 by
  // 100 becomes 256 by 128 and gives false.
  const bool fits_width = fit(width);
  const bool fits_height = fit(height);
  return fits_width && fits_height;
}

bool IsBlendFactor(int value) { return value >= 1 && value <= 11; }

}  // namespace vendrel::platform
