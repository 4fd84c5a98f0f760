// Room drawing on a recording device: views following an instance, the
// order of tiles and instances by depth, views drawn to their ports, the
// view mouse table and the window caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/draw.h"
#include "graphics/game_window.h"
#include "graphics/resource_draw.h"
#include "graphics/room_draw.h"
#include "graphics/texture.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"
#include "runtime/room_state.h"
#include "tests/graphics/recording_fixture.h"
#include "tests/solid_image.h"

namespace vendrel::graphics {
namespace {

using runtime::CInstance;
using runtime::CRunRoom;

// Fixture for drawing a room on the recording device. Resources are two 4 by 4 green sprites (0
// and 1) and one 16 by 16 background (0). The game is a fresh state whose only runtime room, 320
// by 240 with caption "Room", is the current room.
class RoomDrawTest : public testing::RecordingDeviceTest {
 protected:
  // Textures are built only after both sprites and the background are set, so SpriteHandle and
  // BackgroundHandle can find them. The device record is cleared last, so each test sees only the
  // draws its own frames make.
  void SetUp() override {
    testing::RecordingDeviceTest::SetUp();
    resources::Resources().Clear();
    for (int i = 0; i < 2; ++i) {
      auto sprite = std::make_unique<resources::CSprite>();
      sprite->width = sprite->height = 4;
      sprite->frames.push_back(testing::SolidImage(4, 4, 0xFF00FF00u));
      resources::Resources().sprites.Set(i, std::move(sprite), i == 0 ? "spr_a" : "spr_b");
    }
    auto background = std::make_unique<resources::CBackground>();
    background->width = 16;
    background->height = 16;
    background->image = testing::SolidImage(16, 16, 0xFF0000FFu);
    resources::Resources().backgrounds.Set(0, std::move(background), "bg_tiles");
    BuildResourceTextures();
    ClearViewMouseTable();
    runtime::GameState& game = runtime::Game();
    // Assigning a default GameState resets the global game, so rooms and settings from an earlier
    // test do not remain.
    game = runtime::GameState();
    game.runtime_rooms.push_back(std::make_unique<CRunRoom>());
    game.room = 0;
    room_ = game.runtime_rooms[0].get();
    room_->data.width = 320;
    room_->data.height = 240;
    room_->data.caption = "Room";
    device_->ClearRecord();
  }

  // Resets the global game, the view mouse table and the resources, so the next fixture, or a
  // plain test, starts from empty tables.
  void TearDown() override {
    runtime::Game() = runtime::GameState();
    ClearViewMouseTable();
    resources::Resources().Clear();
    testing::RecordingDeviceTest::TearDown();
  }

  // The new instance is appended to the current room. The pointer is returned so a test can change
  // visible, destroyed, depth or scale before a frame is drawn.
  CInstance* AddInstance(int id, int sprite, double x, double y, double depth) {
    auto instance = std::make_unique<CInstance>(id, -1);
    instance->sprite_index = sprite;
    instance->x = x;
    instance->y = y;
    instance->depth = depth;
    return room_->Append(std::move(instance));
  }

  // Appends an 8 by 8 tile of background 0 in the order of the calls. Only the redraw decides the
  // order in which tiles are drawn.
  void AddTile(double x, double y, double depth) {
    resources::RTile tile;
    tile.x = x;
    tile.y = y;
    tile.background = 0;
    tile.width = 8;
    tile.height = 8;
    tile.depth = depth;
    room_->data.tiles.push_back(tile);
  }

  // The device texture of frame 0 of the sprite. DrawnItems matches recorded draws against it to
  // name them.
  platform::TextureHandle SpriteHandle(int sprite) {
    return TextureEntry(FrameTexture(*resources::Resources().sprites.Get(sprite), 0))->texture;
  }
  platform::TextureHandle BackgroundHandle() {
    return TextureEntry(resources::Resources().backgrounds.Get(0)->texture)->texture;
  }

  // Each textured draw as "a@x", "b@x" (sprites) or "t@x" (tiles), x the
  // left edge of the quad rounded to whole pixels.
  std::vector<std::string> DrawnItems() {
    std::vector<std::string> items;
    for (const platform::RecordedDraw& draw : device_->draws) {
      // Skips draws without a texture, such as clears, and draws with no vertices, so only sprites
      // and tiles are listed.
      if (draw.texture == platform::kNoTexture || draw.vertices.empty()) continue;
      float left = draw.vertices[0].x;
      // The left edge is the smallest x over all vertices, so the order of the quad's vertices
      // does not matter.
      for (const platform::DeviceVertex& v : draw.vertices) left = std::min(left, v.x);
      // Any other texture is named "?", so an unexpected draw still shows up in a failing
      // comparison.
      std::string name = draw.texture == SpriteHandle(0)   ? "a"
                         : draw.texture == SpriteHandle(1) ? "b"
                         : draw.texture == BackgroundHandle() ? "t"
                                                                : "?";
      // Half a pixel is added before rounding. A left edge at 19.5 becomes 20, and one at 20.0
      // becomes 21, because lround rounds halves away from zero.
      items.push_back(name + "@" + std::to_string(int(std::lround(left + 0.5f))));
    }
    return items;
  }

  // Points into the game state's runtime_rooms. It is set in SetUp and only used before TearDown
  // resets the game.
  CRunRoom* room_ = nullptr;
};

// Trace of the expected order. First comes the tile at 60 (depth 20), then instance a at 20 (depth
// 10), then the tile at 10 (depth 0). Depth -5 holds instance b at 40 and then the tile at 50,
// because the instance goes first. The invisible instance, the destroyed instance and the
// invisible tile at 90 draw nothing.
TEST_F(RoomDrawTest, TilesAndInstancesAreDrawnByDepthWithInstancesFirstOnEqualDepth) {
  AddInstance(100001, 1, 40, 0, -5);
  AddTile(10, 0, 0);
  AddInstance(100002, 0, 20, 0, 10);
  AddTile(50, 0, -5);
  AddTile(60, 0, 20);
  CInstance* hidden = AddInstance(100003, 0, 70, 0, 0);
  hidden->visible = false;
  CInstance* gone = AddInstance(100004, 0, 80, 0, 0);
  gone->destroyed = true;
  AddTile(90, 0, 0);
  room_->data.tiles.back().visible = false;
  RedrawFrame();
  EXPECT_EQ(DrawnItems(), (std::vector<std::string>{"t@60", "a@20", "t@10", "b@40", "t@50"}));
  // The lists stay sorted, greatest depth first, for the next frame.
  EXPECT_EQ(room_->ActiveAt(0)->id, 100002);
  // The tile list is also left reordered: the depth 20 tile, added third, is now at the front.
  EXPECT_EQ(room_->data.tiles.front().depth, 20);
}

// Drawing twice with unchanged depths gives the same order both times. Lowering one depth reorders
// the following frame.
TEST_F(RoomDrawTest, DepthChangesBetweenFramesReorderTheNextFrame) {
  CInstance* first = AddInstance(100001, 0, 10, 0, 5);
  AddInstance(100002, 1, 20, 0, 0);
  RedrawFrame();
  RedrawFrame();  // already in order: drawn the same way
  EXPECT_EQ(DrawnItems(), (std::vector<std::string>{"a@10", "b@20", "a@10", "b@20"}));
  device_->ClearRecord();
  // After this change the depths are -5 and 0, so b (depth 0) is now drawn before a.
  first->depth = -5;
  RedrawFrame();
  EXPECT_EQ(DrawnItems(), (std::vector<std::string>{"b@20", "a@10"}));
  EXPECT_EQ(room_->ActiveAt(0)->id, 100002);
  // Finding the instance by id still gives the same object after the reorder.
  EXPECT_EQ(room_->Find(100001), first);
}

// The room colour 0x0000FF is cleared as 0xFFFF0000. Alpha becomes FF and the low byte moves to
// bits 16 to 23. Instances and tiles whose sprite or background is missing draw nothing and raise
// no failure.
TEST_F(RoomDrawTest, BackgroundColourClearsTheRoomAndMissingResourcesAreSkipped) {
  room_->data.background_color = 0x0000FF;  // red
  AddInstance(100001, 7, 0, 0, 0);          // no such sprite
  AddTile(0, 0, 0);
  room_->data.tiles.back().background = 5;  // no such background
  RedrawFrame();
  ASSERT_FALSE(device_->clears.empty());
  EXPECT_EQ(device_->clears.front().color, 0xFFFF0000u);
  EXPECT_TRUE(DrawnItems().empty());

  device_->ClearRecord();
  // Turning off draw_background_color removes the clear entirely, not just its colour.
  room_->data.draw_background_color = false;
  RedrawFrame();
  EXPECT_TRUE(device_->clears.empty());
}

// View 0 shows room 0..100 in port (0,0) of size 100. View 2 shows room x 100..200 in port
// (150,20) of size 50, a scale of 2 room pixels per port pixel. The single instance gives one
// sprite draw per visible view, each recorded with that view's port as its viewport.
TEST_F(RoomDrawTest, EachVisibleViewIsDrawnInItsPort) {
  room_->data.views_enabled = true;
  resources::CView& left = room_->data.views[0];
  left = resources::CView{};
  left.visible = true;
  left.view_width = left.view_height = 100;
  left.port_width = left.port_height = 100;
  resources::CView& right = room_->data.views[2];
  right = resources::CView{};
  right.visible = true;
  right.view_x = 100;
  right.view_width = right.view_height = 100;
  right.port_x = 150;
  right.port_y = 20;
  right.port_width = right.port_height = 50;
  AddInstance(100001, 0, 10, 10, 0);
  RedrawFrame();
  std::vector<platform::DeviceViewport> ports;
  for (const platform::RecordedDraw& draw : device_->draws)
    if (draw.texture == SpriteHandle(0)) ports.push_back(draw.viewport);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].x, 0);
  EXPECT_EQ(ports[0].width, 100);
  EXPECT_EQ(ports[1].x, 150);
  EXPECT_EQ(ports[1].y, 20);
  EXPECT_EQ(ports[1].width, 50);
  // After the frame, view_current is 0 again, even though view 2 was drawn last.
  EXPECT_EQ(runtime::Game().view_current, 0);

  // One mouse table entry per visible view: views 0 and 2 are active, view 1 is not.
  EXPECT_EQ(ActiveViewMouseEntries(), 2);
  EXPECT_TRUE(ViewMouseTable(2).active);
  EXPECT_FALSE(ViewMouseTable(1).active);
  // Region point (175, 45) lies in the second port: room (150, 50).
  double x = 0, y = 0;
  // Trace through view 2: x (175 - 150) × 2 + 100 = 150, and y (45 - 20) × 2 + 0 = 50.
  MapRegionThroughViews(175, 45, x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 50);
  double rx = 0, ry = 0;
  // The inverse mapping: x (150 - 100) / 2 + 150 = 175, and y (50 - 0) / 2 + 20 = 45.
  MapRoomToRegionThroughView(2, 150, 50, rx, ry);
  EXPECT_EQ(rx, 175);
  EXPECT_EQ(ry, 45);

  // With views disabled, FollowViews empties the view mouse table.
  room_->data.views_enabled = false;
  FollowViews(*room_);
  EXPECT_EQ(ActiveViewMouseEntries(), 0);
}

// With views on and none visible, the frame only clears to the window colour. No tile or instance
// is drawn, and there is a single clear.
TEST_F(RoomDrawTest, ViewsOnButNoneVisibleShowOnlyTheWindowColour) {
  room_->data.views_enabled = true;
  for (resources::CView& view : room_->data.views) view.visible = false;
  AddInstance(100001, 0, 10, 10, 0);
  AddTile(0, 0, 0);
  RedrawFrame();
  EXPECT_TRUE(DrawnItems().empty());
  ASSERT_EQ(device_->clears.size(), 1u);
  EXPECT_EQ(device_->clears[0].color, 0xFFFFFFFFu);  // the default window colour
}

// An x scale of 2 makes the 4 pixel sprite's quad 8 pixels wide. The cursor sprite is drawn at the
// mouse x (77) after the room's instances.
TEST_F(RoomDrawTest, ScaledInstancesAndTheCursorSpriteAreDrawnAsAsked) {
  CInstance* wide = AddInstance(100001, 0, 10, 0, 0);
  wide->image_xscale = 2;
  runtime::Game().cursor_sprite = 1;
  runtime::Input().mouse_x = 77;
  runtime::Input().mouse_y = 5;
  RedrawFrame();
  ASSERT_EQ(DrawnItems(), (std::vector<std::string>{"a@10", "b@77"}));
  float left = 1e9f, right = -1e9f;
  for (const platform::RecordedDraw& draw : device_->draws) {
    if (draw.texture != SpriteHandle(0)) continue;
    for (const platform::DeviceVertex& v : draw.vertices) {
      left = std::min(left, v.x);
      right = std::max(right, v.x);
    }
  }
  EXPECT_FLOAT_EQ(right - left, 8.0f);  // a 4 pixel wide sprite at x scale 2
  // The global input state is not reset by TearDown, so the mouse position is put back here.
  runtime::Input() = runtime::InputState();
}

// Traces with border 32 and a view 100 wide. At 120 the left border gives 120 - 32 = 88. At 190
// the right border gives 190 + 32 - 100 = 122. At 10 the view wants -22 and is clamped to 0. Speed
// 5 moves only 5, from 100 to 95. At 390 the view wants 322, clamped to 400 - 100 = 300. A room 80
// wide gives 80 - 100 = -20.
TEST_F(RoomDrawTest, ViewsFollowTheirInstanceWithinBordersSpeedsAndTheRoom) {
  struct Case {
    const char* name;
    double instance_x;
    int32_t border;
    int32_t speed;
    int32_t room_width;
    int32_t expected_view_x;
  };
  // A 100 wide view at x 100, in a 400 wide room unless said otherwise.
  const Case cases[] = {
      {"inside the borders", 150, 32, -1, 400, 100},
      {"past the left border", 120, 32, -1, 400, 88},
      {"past the right border", 190, 32, -1, 400, 122},
      {"half rounds to even (118.5 -> 118)", 118.5, 32, -1, 400, 86},
      {"half rounds to even (119.5 -> 120)", 119.5, 32, -1, 400, 88},
      {"borders of half the view centre it", 250, 50, -1, 400, 200},
      {"clamped at the left edge", 10, 32, -1, 400, 0},
      {"clamped at the right edge", 390, 32, -1, 400, 300},
      {"speed 0 never moves", 10, 32, 0, 400, 100},
      {"speed 5 moves 5", 10, 32, 5, 400, 95},
      {"narrow room aligns right edges", 40, 32, -1, 80, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the instance lists, so the instance 100001 added below is the only one the view can
    // follow in this case.
    room_->active.clear();
    room_->RebuildLists();
    room_->data.width = c.room_width;
    room_->data.views_enabled = true;
    resources::CView& view = room_->data.views[0];
    view = resources::CView{};
    view.visible = true;
    view.view_x = 100;
    view.view_y = 0;
    view.view_width = 100;
    view.view_height = 100;
    view.horizontal_border = c.border;
    view.horizontal_speed = c.speed;
    view.followed_object = 100001;
    // y 50 is within the 100 high view, and view_y is expected to stay 0.
    AddInstance(100001, 0, c.instance_x, 50, 0);
    FollowViews(*room_);
    EXPECT_EQ(view.view_x, c.expected_view_x);
    EXPECT_EQ(view.view_y, 0);
    // The mouse table entry for view 0 takes the view's new x.
    EXPECT_EQ(ViewMouseTable(0).view_x, c.expected_view_x);
  }
}

// The followed instance exists but is destroyed, so FollowViews leaves view_x at 37.
TEST_F(RoomDrawTest, AViewWithoutItsInstanceStaysWhereItIs) {
  room_->data.views_enabled = true;
  resources::CView& view = room_->data.views[0];
  view.visible = true;
  view.view_x = 37;
  view.followed_object = 100009;
  CInstance* destroyed = AddInstance(100009, 0, 300, 50, 0);
  destroyed->destroyed = true;
  FollowViews(*room_);
  EXPECT_EQ(view.view_x, 37);
}

// The score appears when it is non-zero or when score_shown_because_set is true. Lives and health
// appear only when asked for, and a health of 2.5 appears as 2.
TEST_F(RoomDrawTest, CaptionShowsScoreLivesAndHealthAsAsked) {
  struct Case {
    int score;
    bool shown_because_set;
    bool show_lives;
    bool show_health;
    double health;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, false, false, 100, "Room"},
      {10, false, false, false, 100, "Room Score: 10"},
      {0, true, false, false, 100, "Room Score: 0"},
      {5, false, true, true, 2.5, "Room Score: 5 Lives: 3 Health: 2"},
  };
  for (const Case& c : cases) {
    runtime::GameState& game = runtime::Game();
    game.score = c.score;
    game.score_shown_because_set = c.shown_because_set;
    game.show_lives = c.show_lives;
    // Lives stay 3 in every case. Only show_lives decides whether they appear.
    game.lives = 3;
    game.show_health = c.show_health;
    game.health = c.health;
    EXPECT_EQ(FrameCaption(*room_), c.expected);
  }
}

// Traces for the 100 by 50 region. At scale 2, 21 / 2 = 10.5 becomes 10 and 41 / 2 = 20.5 becomes
// 20. Centred in a client 300 wide, the margin is 50, so (71 - 50) / 2 = 10.5 becomes 10.
// Stretched to 200 by 200, x is 100 / 2 = 50 and y is 100 / 4 = 25. Letterboxed in 300 by 100, the
// region is drawn 200 wide with 50 on each side, so (150 - 50) / 2 = 50.
TEST(RegionMappingTest, ClientPointsMapToTheRegionThroughTheScaling) {
  struct Case {
    const char* name;
    double scale;
    int client_width, client_height;
    double a, b;
    double expected_x, expected_y;
  };
  // A 100 by 50 region.
  const Case cases[] = {
      {"scale 1", 1, 100, 50, 10, 20, 10, 20},
      {"scale 2, halves to even", 2, 200, 100, 21, 41, 10, 20},
      {"scale 2 in a larger client, centred", 2, 300, 100, 71, 41, 10, 20},
      {"stretched", 0, 200, 200, 100, 100, 50, 25},
      {"letterboxed: margins of 50 left and right", -1, 300, 100, 150, 40, 50, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRegionScale(c.scale, false);
    SetRegionSize(100, 50, false);
    double x = -1, y = -1;
    ClientToRegion(c.client_width, c.client_height, c.a, c.b, x, y);
    EXPECT_EQ(x, c.expected_x);
    EXPECT_EQ(y, c.expected_y);
  }
  SetRegionScale(-1, false);
  // A client 301 wide leaves 101 spare pixels around the 200 wide region: 50 go to the left and 51
  // to the right.
  const platform::DeviceRect dest = DestinationRect(301, 100);
  EXPECT_EQ(dest.x, 50);  // the odd pixel goes to the right margin
  EXPECT_EQ(dest.width, 200);
  // This plain test has no fixture, so it leaves the global region scale and size at fixed values
  // itself.
  SetRegionScale(1, false);
  SetRegionSize(8, 8, false);
}

}  // namespace
}  // namespace vendrel::graphics
