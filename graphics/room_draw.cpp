/*
 * Draws one frame of the current room. RedrawFrame moves the views that follow an instance, sorts
 * instances and tiles by depth, then for each visible view (or the whole room) sets the viewport
 * and view transform and draws, in order, the background colour, the back layers, tiles, instances
 * and particle systems merged by depth, the foreground layers and the cursor sprite. FollowViews
 * also refreshes a static table of view entries, with a count of the active ones, which the
 * mapping functions use to turn region points into room points and back. Particle systems are
 * drawn through three function pointers installed with SetParticleLayers. Afterwards the viewport
 * and transform go back to the device size, and the window caption is built from the room caption,
 * score, lives and health.
 */
#include "graphics/room_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/resource_draw.h"
#include "interpreter/events.h"
#include "platform/window.h"
#include "resources/event.h"
#include "resources/game_resources.h"
#include "resources/settings.h"
#include "runtime/game_state.h"
#include "runtime/room_state.h"

namespace vendrel::graphics {
namespace {

using resources::CBack;
using resources::CRoom;
using resources::CView;
using resources::RTile;
using runtime::CInstance;
using runtime::CRunRoom;

// Holds the entries and a running count of the active ones; the count matches the entries only
// while every change goes through SetEntry or ClearViewMouseTable.
struct ViewTable {
  std::array<ViewMouseEntry, kViewMouseEntries> entries;
  int active = 0;
};

ViewTable& Table() {
  static ViewTable table;
  return table;
}

// std::nearbyint follows the current rounding mode; under the default mode halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

// Integer division truncating towards zero, as the view centring uses it.
int32_t Div2(int32_t value) { return value / 2; }

struct Rect {
  double left, top, right, bottom;
};

// The instance a view follows: the first live instance of the object, or,
// above 99999, the instance with that id.
CInstance* FollowedInstance(const CRunRoom& room, int32_t followed) {
  // Ids above 99999 name one instance, and only the active list is searched, so a deactivated
  // instance is not followed.
  if (followed > 99999) {
    for (const auto& instance : room.active)
      if (instance->id == followed && !instance->destroyed) return instance.get();
    return nullptr;
  }
  if (followed < 0) return nullptr;
  // Otherwise the value is an object index, and the first instance of that object not marked
  // destroyed is taken.
  const int count = room.ObjectCount(followed);
  for (int i = 0; i < count; ++i) {
    CInstance* instance = room.ObjectAt(followed, i);
    if (instance != nullptr && !instance->destroyed) return instance;
  }
  return nullptr;
}

// One axis of following: position [view], size [size], border, the
// instance coordinate, the room size and the speed limit.
int32_t FollowAxis(int32_t view, int32_t size, int32_t border, double coordinate,
                   int32_t room_size, int32_t speed) {
  const int32_t target = int32_t(RoundHalfEven(coordinate));
  int32_t moved = view;
  // When the borders fit inside the view, it moves only as far as needed to keep the target that
  // far from each edge: view 100, size 200, border 50 and target 120 give 70. Otherwise the view
  // is centred on the target.
  if (2 * border < size) {
    if (target - border < view) {
      moved = target - border;
    } else if (view + size < target + border) {
      moved = target + border - size;
    }
  } else {
    moved = target - Div2(size);
  }
  if (moved < 0) moved = 0;
  // The upper limit is applied last, so a room smaller than the view gives a negative position.
  if (moved + size > room_size) moved = room_size - size;
  // A negative speed means no limit; otherwise the move is cut to speed pixels, e.g. speed 5 turns
  // a move from 100 to 70 into 95.
  if (speed >= 0) {
    if (moved - view > speed) moved = view + speed;
    if (view - moved > speed) moved = view - speed;
  }
  return moved;
}

// The active count is lowered for the old state and raised for the new one; a null view leaves the
// entry inactive.
void SetEntry(int i, const CView* view) {
  ViewTable& table = Table();
  ViewMouseEntry& entry = table.entries[size_t(i)];
  if (entry.active) table.active -= 1;
  entry = ViewMouseEntry{};
  if (view == nullptr) return;
  entry.active = true;
  entry.view_x = view->view_x;
  entry.view_y = view->view_y;
  entry.view_width = view->view_width;
  entry.view_height = view->view_height;
  entry.port_x = view->port_x;
  entry.port_y = view->port_y;
  entry.port_width = view->port_width;
  entry.port_height = view->port_height;
  entry.angle = view->angle;
  table.active += 1;
}

int BackgroundTexture(int32_t background) {
  const resources::CBackground* b = resources::Resources().backgrounds.Get(background);
  return b == nullptr ? -1 : b->texture;
}

void DrawLayers(const CRoom& data, bool foregrounds, const Rect& r) {
  for (const CBack& layer : data.backgrounds) {
    if (!layer.visible || layer.foreground != foregrounds) continue;
    const int texture = BackgroundTexture(layer.background);
    if (texture < 0) continue;
    DrawTextureTiled(texture, layer.tile_horizontally, layer.tile_vertically, 0, 0, layer.x,
                     layer.y, layer.x_scale, layer.y_scale, r.left, r.top, r.right - r.left,
                     r.bottom - r.top, layer.blend_color, layer.alpha);
  }
}

void DrawTile(const RTile& tile, const Rect& r) {
  // Culled against [r] by the tile's scaled size; a tile that is partly inside is drawn whole.
  if (tile.x > r.right || tile.y > r.bottom) return;
  if (tile.x + tile.width * tile.x_scale < r.left) return;
  if (tile.y + tile.height * tile.y_scale < r.top) return;
  const int texture = BackgroundTexture(tile.background);
  if (texture < 0) return;
  DrawTexturePart(texture, tile.blend_color, tile.left, tile.top, tile.width, tile.height,
                  tile.x, tile.y, tile.x_scale, tile.y_scale, 0.0, tile.alpha);
}

void DrawInstance(CInstance* instance) {
  // An object with a draw event draws itself through that event, and nothing else is drawn for it
  // here.
  if (interp::FindEvent(instance->object_index, resources::kEventDraw, 0).event != nullptr) {
    interp::PerformEvent(instance, instance, resources::kEventDraw, 0);
    return;
  }
  const resources::CSprite* sprite = resources::Resources().sprites.Get(instance->sprite_index);
  if (sprite == nullptr) return;
  // Floored, so image_index 2.7 draws frame 2 and -0.5 draws frame -1, which wraps to the last
  // frame.
  const int64_t frame = int64_t(std::floor(instance->image_index));
  if (instance->image_xscale != 1.0 || instance->image_yscale != 1.0 ||
      instance->image_angle != 0.0 || instance->image_blend != 0xFFFFFF ||
      instance->image_alpha != 1.0) {
    DrawImageExt(ImageSource::Sprite, instance->sprite_index, frame, instance->x, instance->y,
                 instance->image_xscale, instance->image_yscale, instance->image_angle,
                 instance->image_blend, instance->image_alpha);
  } else {
    DrawImage(ImageSource::Sprite, instance->sprite_index, frame, instance->x, instance->y);
  }
}

ParticleLayers& Particles() {
  static ParticleLayers layers;
  return layers;
}

// Depths at or below this one mean "no particle system left".
constexpr double kNoParticleDepth = -100000000.0;

// Tiles, instances and particle systems by depth, greatest first; on equal
// depth particle systems come first, then the instance, then the tile, so
// the tile covers the instance.
void DrawDepthOrdered(CRunRoom& room, const Rect& r) {
  const std::vector<RTile>& tiles = room.data.tiles;
  const ParticleLayers& particles = Particles();
  // All three hooks are needed; with any one missing, the depth starts at -1000000000, below
  // kNoParticleDepth, so no system is drawn.
  const bool with_particles = particles.highest_depth != nullptr &&
                              particles.next_lower_depth != nullptr &&
                              particles.draw_at_depth != nullptr;
  double particle_depth = with_particles ? particles.highest_depth() : -1000000000.0;
  size_t t = 0, i = 0;
  // Draw events may create or destroy instances; walk by position and
  // re-read the list size each time.
  while (t < tiles.size() || i < room.active.size() || particle_depth > kNoParticleDepth) {
    // Each pass either skips one hidden or destroyed item or draws the deepest of the three heads,
    // so the merge relies on tiles and instances coming in decreasing depth.
    CInstance* instance = i < room.active.size() ? room.active[i].get() : nullptr;
    if (instance != nullptr && (instance->destroyed || !instance->visible)) {
      ++i;
      continue;
    }
    if (t < tiles.size() && !tiles[t].visible) {
      ++t;
      continue;
    }
    // Ties go to the particle systems, since both comparisons use >=.
    if (particle_depth > kNoParticleDepth &&
        (instance == nullptr || particle_depth >= instance->depth) &&
        (t >= tiles.size() || particle_depth >= tiles[t].depth)) {
      // Held above the lowest depth the 2D camera shows too, so that the
      // effects drawn above everything (depth -100000) are not cut away.
      SetDrawDepth(std::clamp(particle_depth, -11000.0, 11000.0));
      particles.draw_at_depth(particle_depth);
      particle_depth = particles.next_lower_depth(particle_depth);
      continue;
    }
    // A tile is taken only when it is strictly deeper than the instance, so on equal depth the
    // instance draws first and the tile covers it.
    if (instance == nullptr || (t < tiles.size() && tiles[t].depth > instance->depth)) {
      // Depths above 11000 are capped, keeping tiles and instances short of the 12000 at which the
      // back layers were drawn.
      SetDrawDepth(std::min(tiles[t].depth, 11000.0));
      DrawTile(tiles[t], r);
      ++t;
    } else {
      SetDrawDepth(std::min(instance->depth, 11000.0));
      DrawInstance(instance);
      ++i;
    }
  }
}

void DrawRoomContents(CRunRoom& room, const Rect& r) {
  if (Settings().mode_3d) {
    if (platform::GraphicsDevice* device = Device()) device->Clear(false, true, 0, 1.0f);
  }
  if (room.data.draw_background_color) DrawClear(room.data.background_color);
  // Fixed depths order the passes: back layers at 12000, then the merged items, foreground layers
  // at -12000 and the cursor at -13000.
  SetDrawDepth(12000);
  DrawLayers(room.data, false, r);
  DrawDepthOrdered(room, r);
  SetDrawDepth(-12000);
  DrawLayers(room.data, true, r);
  SetDrawDepth(-13000);
  const runtime::GameState& game = runtime::Game();
  // The step counter is used as the frame, so the cursor animates one frame a step, with frames
  // wrapping.
  if (resources::Resources().sprites.Exists(game.cursor_sprite)) {
    const runtime::InputState& input = runtime::Input();
    DrawImageExt(ImageSource::Sprite, game.cursor_sprite, game.step_counter, input.mouse_x,
                 input.mouse_y, 1, 1, 0, 0xFFFFFF, 1);
  }
}

void SortTiles(std::vector<RTile>& tiles) {
  // Sorting happens only when the tiles are out of order, and it is stable, so tiles of equal
  // depth keep their order from frame to frame.
  auto deeper = [](const RTile& a, const RTile& b) { return a.depth > b.depth; };
  if (!std::is_sorted(tiles.begin(), tiles.end(), deeper))
    std::stable_sort(tiles.begin(), tiles.end(), deeper);
}

}  // namespace

void SetParticleLayers(const ParticleLayers& layers) { Particles() = layers; }

const ViewMouseEntry& ViewMouseTable(int entry) {
  static const ViewMouseEntry kInactive;
  if (entry < 0 || entry >= kViewMouseEntries) return kInactive;
  return Table().entries[size_t(entry)];
}

int ActiveViewMouseEntries() { return Table().active; }

void ClearViewMouseTable() { Table() = ViewTable{}; }

void FollowViews(CRunRoom& room) {
  CRoom& data = room.data;
  // With views off, no view moves and every view entry is made inactive.
  if (!data.views_enabled) {
    for (int i = 0; i < CRoom::kViewCount; ++i) SetEntry(i, nullptr);
    return;
  }
  for (CView& view : data.views) {
    if (!view.visible) continue;
    const CInstance* instance = FollowedInstance(room, view.followed_object);
    if (instance == nullptr) continue;
    view.view_x = FollowAxis(view.view_x, view.view_width, view.horizontal_border, instance->x,
                             data.width, view.horizontal_speed);
    view.view_y = FollowAxis(view.view_y, view.view_height, view.vertical_border, instance->y,
                             data.height, view.vertical_speed);
  }
  // Entries are refreshed after all moves: visible views become active with their new positions,
  // hidden ones inactive.
  for (int i = 0; i < CRoom::kViewCount; ++i) {
    const CView& view = data.views[size_t(i)];
    SetEntry(i, view.visible ? &view : nullptr);
  }
}

void MapRegionThroughView(int v, double rx, double ry, double& x, double& y) {
  const ViewMouseEntry& e = ViewMouseTable(v);
  x = rx;
  y = ry;
  // An inactive entry or a port of zero size returns the point unchanged, which also avoids
  // dividing by zero.
  if (!e.active || e.port_width == 0 || e.port_height == 0) return;
  // Port 0,0,640x480 and view 100,50,320x240 take region point (320, 240) to offset (160, 120) and
  // room point (260, 170).
  const double dx = (rx - e.port_x) * e.view_width / e.port_width;
  const double dy = (ry - e.port_y) * e.view_height / e.port_height;
  if (std::fabs(e.angle) < 0.01) {
    x = RoundHalfEven(e.view_x + dx);
    y = RoundHalfEven(e.view_y + dy);
    return;
  }
  // Angles of 0.01 degree or more turn the offset by -angle about the view centre before the view
  // position is added.
  const double a = -e.angle * std::numbers::pi / 180.0;
  const double ex = dx - e.view_width / 2, ey = dy - e.view_height / 2;
  x = RoundHalfEven(std::cos(a) * ex + std::sin(a) * ey + e.view_width / 2 + e.view_x);
  y = RoundHalfEven(e.view_height / 2 + e.view_y - std::sin(a) * ex + std::cos(a) * ey);
}

void MapRegionThroughViews(double rx, double ry, double& x, double& y) {
  x = rx;
  y = ry;
  // Each try overwrites x and y, so when no view contains its result, the point mapped through the
  // lowest active entry remains.
  for (int v = kViewMouseEntries - 1; v >= 0; --v) {
    const ViewMouseEntry& e = ViewMouseTable(v);
    if (!e.active) continue;
    MapRegionThroughView(v, rx, ry, x, y);
    if (x >= e.view_x && x < e.view_x + e.view_width && y >= e.view_y &&
        y < e.view_y + e.view_height)
      return;
  }
}

void MapRoomToRegionThroughView(int v, double x, double y, double& rx, double& ry) {
  const ViewMouseEntry& e = ViewMouseTable(v);
  rx = x;
  ry = y;
  if (!e.active || e.view_width == 0 || e.view_height == 0) return;
  double dx = x - e.view_x, dy = y - e.view_y;
  if (std::fabs(e.angle) >= 0.01) {
    // Turn the offset from the view centre by +angle, undoing the forward
    // rotation.
    const double a = e.angle * std::numbers::pi / 180.0;
    const double ex = dx - e.view_width / 2, ey = dy - e.view_height / 2;
    dx = std::cos(a) * ex + std::sin(a) * ey + e.view_width / 2;
    dy = -std::sin(a) * ex + std::cos(a) * ey + e.view_height / 2;
  }
  // Not rounded here; the mapping installed by RedrawFrame rounds the result.
  rx = e.port_x + dx * e.port_width / e.view_width;
  ry = e.port_y + dy * e.port_height / e.view_height;
}

std::string FrameCaption(const CRunRoom& room) {
  const runtime::GameState& game = runtime::Game();
  std::string caption = room.data.caption;
  // The score shows once it has been set, or while it is above zero; health is rounded half to
  // even, so 72.5 shows 72.
  if (game.show_score && (game.score_shown_because_set || game.score > 0))
    caption += " " + game.caption_score + std::to_string(game.score);
  if (game.show_lives) caption += " " + game.caption_lives + std::to_string(game.lives);
  if (game.show_health)
    caption += " " + game.caption_health + std::to_string(int64_t(RoundHalfEven(game.health)));
  return caption;
}

void RedrawFrame() {
  CRunRoom* room = runtime::CurrentRoom();
  if (room == nullptr) return;
  runtime::GameState& game = runtime::Game();
  FollowViews(*room);
  room->SortByDepth();
  SortTiles(room->data.tiles);
  CRoom& data = room->data;
  if (data.views_enabled) {
    DrawClear(resources::Settings().WindowColor);
    for (int i = 0; i < CRoom::kViewCount; ++i) {
      const CView& view = data.views[size_t(i)];
      if (!view.visible) continue;
      // Draw events can read which view is being drawn; it is set back to 0 after the frame.
      game.view_current = i;
      SetViewport(view.port_x, view.port_y, view.port_width, view.port_height);
      SetViewTransform(view.view_x, view.view_y, view.view_width, view.view_height, view.angle);
      SetRoomToRegionMapping([i](double x, double y, int& rx, int& ry) {
        double fx = 0, fy = 0;
        MapRoomToRegionThroughView(i, x, y, fx, fy);
        rx = int(RoundHalfEven(fx));
        ry = int(RoundHalfEven(fy));
      });
      Rect r{double(view.view_x), double(view.view_y), double(view.view_x + view.view_width),
             double(view.view_y + view.view_height)};
      // A turned view widens the area by half its height sideways and half its width up and down:
      // a 320x240 view reaches 120 further left and right and 160 further up and down.
      if (std::fabs(view.angle) >= 0.01) {
        r = {double(view.view_x - Div2(view.view_height)),
             double(view.view_y - Div2(view.view_width)),
             double(view.view_x + view.view_width + Div2(view.view_height)),
             double(view.view_y + view.view_height + Div2(view.view_width))};
      }
      DrawRoomContents(*room, r);
      // A draw event may have ended the room.
      if (runtime::CurrentRoom() != room) break;
    }
    // Viewport, transform and mapping go back to the whole device, so later drawing is not
    // confined to the last view.
    SetViewport(0, 0, DeviceWidth(), DeviceHeight());
    SetViewTransform(0, 0, DeviceWidth(), DeviceHeight(), 0);
    SetRoomToRegionMapping(nullptr);
  } else {
    game.view_current = 0;
    SetViewport(0, 0, data.width, data.height);
    SetViewTransform(0, 0, data.width, data.height, 0);
    DrawRoomContents(*room, {0, 0, double(data.width), double(data.height)});
  }
  if (platform::Window* window = DeviceWindow()) window->SetCaption(FrameCaption(*room));
  game.view_current = 0;
}

}  // namespace vendrel::graphics
