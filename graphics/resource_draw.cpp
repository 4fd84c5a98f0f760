/*
 * Draws sprites, backgrounds and surfaces. Resolve turns a resource id into a texture with its
 * origin and size, which then goes to the texture drawing calls, with angles turned from degrees
 * to radians. Background textures are made whenever BuildBackgroundTexture or
 * BuildResourceTextures runs. Sprite frames only get a marker there and get their texture from
 * FrameTexture the first time they are drawn while a device exists. DrawPath draws a path resource
 * as a line strip sampled along its length.
 */
#include "graphics/resource_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "interpreter/error_display.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"
#include "runtime/path.h"
#include "runtime/room_state.h"

namespace vendrel::graphics {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// A sprite frame's texture is made when the frame is first drawn: games
// hold many frames a run never shows, and each texture copies its pixels
// to the device.
constexpr int kTextureNotMade = -2;

// What a wrapper draws: a texture with its origin, or nothing.
struct Image {
  int texture = -1;
  double x_origin = 0, y_origin = 0;
  double width = 0, height = 0;  // the image size
};

// A missing sprite, background or surface shows a run error and draws nothing. When TextureEntry
// finds nothing for the texture, nothing is drawn and no error is shown. Backgrounds and surfaces
// keep origin 0.
bool Resolve(ImageSource source, int id, int64_t frame, Image& image) {
  switch (source) {
    case ImageSource::Sprite: {
      const resources::CSprite* sprite = resources::Resources().sprites.Get(id);
      if (sprite == nullptr) {
        interp::ShowRunError("Trying to draw non-existing sprite.", false);
        return false;
      }
      image.texture = SpriteFrameTexture(id, frame);
      image.x_origin = sprite->x_origin;
      image.y_origin = sprite->y_origin;
      break;
    }
    case ImageSource::Background: {
      const resources::CBackground* background = resources::Resources().backgrounds.Get(id);
      if (background == nullptr) {
        interp::ShowRunError("Trying to draw non-existing background.", false);
        return false;
      }
      image.texture = background->texture;
      break;
    }
    case ImageSource::Surface:
      if (!SurfaceExists(id)) {
        interp::ShowRunError("Trying to use non-existing surface.", false);
        return false;
      }
      image.texture = SurfaceTexture(id);
      break;
  }
  const RTexture* texture = TextureEntry(image.texture);
  if (texture == nullptr) return false;
  image.width = texture->image_width;
  image.height = texture->image_height;
  return true;
}

}  // namespace

void FreeSpriteTextures(resources::CSprite& sprite) {
  for (int& texture : sprite.textures) {
    FreeTexture(texture);
    // Each frame is marked as not made, rather than -1, so the next draw makes its texture again.
    texture = kTextureNotMade;
  }
}

void BuildSpriteTextures(resources::CSprite& sprite) {
  FreeSpriteTextures(sprite);
  // One marker per frame keeps textures and frames the same length; no texture is made here.
  sprite.textures.assign(sprite.frames.size(), kTextureNotMade);
}

int FrameTexture(resources::CSprite& sprite, size_t frame) {
  if (frame >= sprite.textures.size() || frame >= sprite.frames.size()) return -1;
  int& texture = sprite.textures[frame];
  // Without a device nothing can be made yet; the next use tries again.
  if (texture == kTextureNotMade && Device() != nullptr) {
    texture = TextureFromBitmap(sprite.frames[frame]);
    if (sprite.preload) PreloadTexture(texture);
  }
  // The not-made marker comes back as -1, so without a device a frame reads as no texture: -2
  // gives -1 while 5 stays 5.
  return std::max(texture, -1);
}

void FreeBackgroundTexture(resources::CBackground& background) {
  FreeTexture(background.texture);
  background.texture = -1;
}

void BuildBackgroundTexture(resources::CBackground& background) {
  FreeBackgroundTexture(background);
  if (background.image) background.texture = TextureFromBitmap(*background.image);
  if (background.preload) PreloadTexture(background.texture);
}

void BuildResourceTextures() {
  resources::GameResources& r = resources::Resources();
  for (int i = 0; i < r.backgrounds.Count(); ++i) {
    if (resources::CBackground* background = r.backgrounds.Get(i)) {
      BuildBackgroundTexture(*background);
    }
  }
  for (int i = 0; i < r.sprites.Count(); ++i) {
    if (resources::CSprite* sprite = r.sprites.Get(i)) BuildSpriteTextures(*sprite);
  }
}

int SpriteFrameTexture(int sprite_index, int64_t frame) {
  resources::CSprite* sprite = resources::Resources().sprites.Get(sprite_index);
  if (sprite == nullptr) return -1;
  int64_t n = int64_t(sprite->textures.size());
  if (n == 0) return -1;
  // Frames wrap both ways: with 4 frames, frame 9 gives 1, and frame -1 gives -1 % 4 = -1, then 3.
  int64_t f = frame % n;
  if (f < 0) f += n;
  return FrameTexture(*sprite, size_t(f));
}

void DrawImage(ImageSource source, int id, int64_t frame, double x, double y) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  // Subtracting the origin puts the origin at (x, y): origin (16, 16) drawn at (100, 100) puts the
  // top-left corner at (84, 84).
  DrawTexture(image.texture, x - image.x_origin, y - image.y_origin);
}

void DrawImageExt(ImageSource source, int id, int64_t frame, double x, double y,
                  double x_scale, double y_scale, double angle, int64_t color, double alpha) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  DrawTextureExt(image.texture, color, image.x_origin, image.y_origin, x, y, x_scale, y_scale,
                 angle * kRadiansPerDegree, alpha);
}

void DrawImageStretched(ImageSource source, int id, int64_t frame, double x, double y,
                        double width, double height, int64_t color, double alpha) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  // Stretching ignores the origin and scales by the wanted size over the image size, so a 32-wide
  // image drawn 64 wide gets x scale 2. A size of 0 or less on either side draws nothing and
  // avoids dividing by zero.
  if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return;
  DrawTextureExt(image.texture, color, 0, 0, x, y, width / image.width, height / image.height,
                 0, alpha);
}

void DrawImagePart(ImageSource source, int id, int64_t frame, double left, double top,
                   double width, double height, double x, double y, double x_scale,
                   double y_scale, int64_t color, double alpha) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  DrawTexturePart(image.texture, color, left, top, width, height, x, y, x_scale, y_scale, 0,
                  alpha);
}

void DrawImageGeneral(ImageSource source, int id, int64_t frame, double left, double top,
                      double width, double height, double x, double y, double x_scale,
                      double y_scale, double angle, int64_t c1, int64_t c2, int64_t c3,
                      int64_t c4, double alpha) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  DrawTextureGeneral(image.texture, c1, c2, left, top, width, height, x, y, x_scale, y_scale,
                     angle * kRadiansPerDegree, c3, c4, alpha);
}

void DrawImageTiled(ImageSource source, int id, int64_t frame, double x, double y,
                    double x_scale, double y_scale, int64_t color, double alpha) {
  Image image;
  if (!Resolve(source, id, frame, image)) return;
  const runtime::CRunRoom* room = runtime::CurrentRoom();
  // Tiles cover the current room's area from the origin-shifted position; without a room the area
  // is 0 by 0.
  double width = room ? room->data.width : 0, height = room ? room->data.height : 0;
  DrawTextureTiled(image.texture, true, true, image.x_origin, image.y_origin, x, y, x_scale,
                   y_scale, 0, 0, width, height, color, alpha);
}

void DrawPath(int path_index, double x, double y, bool absolute) {
  const resources::CPath* path = resources::Resources().paths.Get(path_index);
  if (path == nullptr) {
    interp::ShowRunError("Trying to drawn non-existing path.", false);
    return;
  }
  double dx = 0, dy = 0;
  // Relative drawing moves the whole path so that its start point lands on (x, y); absolute
  // drawing uses the path's own coordinates.
  if (!absolute) {
    resources::RComputedPathPoint start = runtime::PathPosition(*path, 0);
    dx = x - start.x;
    dy = y - start.y;
  }
  // There is about one point per 4 pixels of length, rounded half to even. A length of 100 gives
  // 25 steps and 26 points at 0, 0.04, ... 1; a length of 6 gives 2 steps; a length of 2 or less
  // gives 0 steps and a single point.
  double steps = std::nearbyint(path->total_length / 4);
  PrimitiveBegin(kPrLineStrip);
  if (steps >= 1) {
    // Points beyond what the primitive buffer holds would be dropped, so
    // they are not computed.
    int last = int(std::min(steps, double(kMaxPrimitiveVertices - 1)));
    // When the steps exceed the vertex limit, the loop stops before fraction 1, so the strip
    // covers only the start of the path.
    for (int i = 0; i <= last; ++i) {
      resources::RComputedPathPoint point = runtime::PathPosition(*path, double(i) / steps);
      PrimitiveVertex(point.x + dx, point.y + dy);
    }
  } else {
    resources::RComputedPathPoint point = runtime::PathPosition(*path, 0);
    PrimitiveVertex(point.x + dx, point.y + dy);
  }
  PrimitiveEnd();
}

}  // namespace vendrel::graphics
