/*
 * Walks the system's particle slots from the first live one, forwards or reversed, and adds one
 * rotated, scaled, coloured quad per particle to a batch. Each quad uses the frame of the type's
 * sprite or a built-in shape. The batch is flushed whenever the blend mode or texture changes.
 * Texture interpolation is forced on for the draw and restored afterwards.
 */
#include "particles/draw.h"

#include <cmath>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/resource_draw.h"
#include "particles/shapes.h"
#include "particles/types.h"
#include "resources/game_resources.h"
#include "resources/sprite.h"

namespace vendrel::particles {
namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr int kBlendNormal = 0;
constexpr int kBlendAdd = 1;

// The image a particle shows: a texture and its origin.
struct ParticleImage {
  int texture = -1;
  double x_origin = 0, y_origin = 0;
};

// The frame of the type's sprite for the particle's age, or the built-in
// shape; no texture when there is nothing to draw.
ParticleImage ImageOf(const RParticleType& type, int32_t age, int32_t life, int32_t frame_start) {
  ParticleImage image;
  if (const resources::CSprite* sprite = resources::Resources().sprites.Get(type.sprite)) {
    const int frames = sprite->FrameCount();
    if (frames == 0) return image;
    int64_t frame = frame_start;
    if (type.animate)
      frame += type.stretch ? int64_t(std::floor(double(frames) * age / life)) : age;
    image.texture = graphics::SpriteFrameTexture(type.sprite, frame);
    image.x_origin = sprite->x_origin;
    image.y_origin = sprite->y_origin;
    return image;
  }
  if (type.shape < 0 || type.shape >= kShapeCount) return image;
  image.texture = ShapeTexture(type.shape);
  image.x_origin = image.y_origin = kShapeOrigin;
  return image;
}

}  // namespace

void DrawSystem(const CParticleSystem& system) {
  if (graphics::Device() == nullptr) return;
  const ParticleArrays& p = system.particles;
  const bool interpolation = graphics::Settings().interpolation;
  graphics::SetTextureInterpolation(true);
  graphics::TextureQuadBatch batch;
  bool additive = false;
  const size_t first = p.FirstLive(), count = p.Slots();
  for (size_t k = first; k < count; ++k) {
    // Reversed order maps k = first to the last slot and k = count-1 to slot first, so both orders
    // cover the same slots.
    const size_t i = system.draw_old_to_new ? k : count - 1 - (k - first);
    // Skipping particles with no life also keeps the stretch division in ImageOf from dividing by
    // zero.
    if (!p.alive[i] || p.life[i] <= 0) continue;
    const RParticleType& type = TypeSettings(p.type[i]);
    const ParticleImage image = ImageOf(type, p.age[i], p.life[i], p.frame_start[i]);
    if (image.texture < 0) continue;
    if (type.additive != additive) {
      batch.Draw();
      additive = type.additive;
      graphics::SetBlendMode(additive ? kBlendAdd : kBlendNormal);
    }
    if (image.texture != batch.Texture()) {
      batch.Draw();
      if (!batch.Begin(image.texture)) continue;
    }
    double angle = p.orientation[i];
    if (type.orientation_relative) angle += p.Direction(i);
    if (type.orientation_wiggle != 0)
      angle += type.orientation_wiggle * Wiggle(p.age[i], p.wiggle_seed[i], 16, 2);
    double size = p.size[i];
    if (type.size_wiggle != 0) size += type.size_wiggle * Wiggle(p.age[i], p.wiggle_seed[i], 16, 1);
    batch.AddExt(image.x_origin, image.y_origin, p.x[i] + system.x, p.y[i] + system.y,
                 type.x_scale * size, type.y_scale * size, angle * kRadiansPerDegree,
                 graphics::DeviceColor(p.color[i], p.alpha[i]));
  }
  batch.Draw();
  // Only an additive last run leaves the blend changed, so normal blending is restored for later
  // drawing.
  if (additive) graphics::SetBlendMode(kBlendNormal);
  graphics::SetTextureInterpolation(interpolation);
}

}  // namespace vendrel::particles
