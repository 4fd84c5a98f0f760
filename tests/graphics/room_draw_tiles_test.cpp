// The run-time tile built-ins on the current room's tile list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/errors.h"
#include "code/function_registry.h"
#include "graphics/function_families.h"
#include "interpreter/error_display.h"
#include "platform/message_box.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"
#include "runtime/room_state.h"
#include "tests/builtin_call.h"

namespace vendrel::graphics {
namespace {

using interp::RValue;

// Runs the tile built-ins headless, with errors recorded rather than shown or logged. There is one
// 32 by 32 background at index 0 and a fresh game whose only room is current.
class TileFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHeadless(true);
    interp::ErrorSettings().show_errors = false;
    interp::ErrorSettings().write_error_log = false;
    RegisterTileFunctions();
    resources::Resources().Clear();
    auto background = std::make_unique<resources::CBackground>();
    background->width = background->height = 32;
    resources::Resources().backgrounds.Set(0, std::move(background), "bg_tiles");
    runtime::GameState& game = runtime::Game();
    game = runtime::GameState();
    game.runtime_rooms.push_back(std::make_unique<runtime::CRunRoom>());
    game.room = 0;
    // Each test starts with no recorded error, so TookError sees only that test's failures.
    ClearError();
  }
  void TearDown() override {
    runtime::Game() = runtime::GameState();
    resources::Resources().Clear();
    // Restores the default error options, so the settings changed in SetUp do not carry over.
    interp::ErrorSettings() = interp::ErrorOptions();
  }

  static void ClearError() {
    code::Errors().last_error.clear();
    code::Errors().error_occurred = false;
  }
  static bool TookError(const std::string& message) {
    // The message is matched as a suffix of the stored error. The error is cleared either way, so
    // the next check starts fresh.
    bool took = code::Errors().error_occurred && code::Errors().last_error.ends_with(message);
    ClearError();
    return took;
  }
  // Passes every number as a real RValue and returns the real part of the result.
  static double Call(const char* name, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.emplace_back(n);
    return testing::CallBuiltin(name, std::move(args)).real;
  }
  // A 10 by 10 tile at (x, y) with [depth]; its id.
  static double Add(double x, double y, double depth) {
    // The first argument is the background (0 here). The two 10s are the tile's size, and x, y and
    // depth come last.
    return Call("tile_add", {0, 0, 0, 10, 10, x, y, depth});
  }
  static size_t TileCount() { return runtime::CurrentRoom()->data.tiles.size(); }
};

// Ids come one after another. A new tile has x scale 1, blend 16777215 (0xFFFFFF) and is visible.
// A missing background returns -1, reports an error and adds no tile.
TEST_F(TileFunctionsTest, AddGivesNewIdsAndRefusesMissingBackgrounds) {
  const double first = Add(0, 0, 0);
  const double second = Add(20, 0, 5);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(Call("tile_exists", {first}), 1);
  EXPECT_EQ(Call("tile_get_x", {second}), 20);
  EXPECT_EQ(Call("tile_get_depth", {second}), 5);
  EXPECT_EQ(Call("tile_get_xscale", {second}), 1);
  EXPECT_EQ(Call("tile_get_blend", {second}), 16777215);
  EXPECT_EQ(Call("tile_get_visible", {second}), 1);
  EXPECT_EQ(Call("tile_add", {3, 0, 0, 10, 10, 0, 0, 0}), -1);
  EXPECT_TRUE(TookError("Background does not exist."));
  EXPECT_EQ(TileCount(), 2u);

  Call("tile_delete", {first});
  EXPECT_EQ(Call("tile_exists", {first}), 0);
  // Asking whether a deleted id exists raises no error, but setting a property on it does.
  EXPECT_FALSE(TookError("Tile does not exist."));
  Call("tile_set_alpha", {first, 0.5});
  EXPECT_TRUE(TookError("Tile does not exist."));
  Call("tile_set_background", {second, 9});
  EXPECT_TRUE(TookError("Background does not exist."));
  // A failed tile_set_background keeps the tile's old background.
  EXPECT_EQ(Call("tile_get_background", {second}), 0);
}

// tile_find treats a tile as [x, x + 10), so 9.5 hits and 10 misses. Its flag finds depth -1 only
// when 1 and depth 0 only when 0. tile_delete_at includes the far edges: (10, 10) hits the corner
// of the tile at 0, and (110, 10) hits the corner of the tile at 100.
TEST_F(TileFunctionsTest, FindUsesHalfOpenEdgesAndDeleteAtClosedOnes) {
  const double back = Add(0, 0, 0);
  const double front = Add(100, 0, -1);
  // The right edge: tile_find misses, tile_delete_at hits.
  EXPECT_EQ(Call("tile_find", {9.5, 5, 0}), back);
  EXPECT_EQ(Call("tile_find", {10, 5, 0}), -1);
  EXPECT_EQ(Call("tile_find", {105, 5, 1}), front);
  EXPECT_EQ(Call("tile_find", {105, 5, 0}), -1);
  // Depth 0 counts as background for finding, but either flag deletes it.
  EXPECT_EQ(Call("tile_find", {5, 5, 1}), -1);
  Call("tile_delete_at", {10, 10, 1});
  EXPECT_EQ(Call("tile_exists", {back}), 0);
  // Flag 0 does not delete the depth -1 tile, even though the point lies inside it.
  Call("tile_delete_at", {105, 5, 0});
  EXPECT_EQ(Call("tile_exists", {front}), 1);
  Call("tile_delete_at", {110, 10, 1});
  EXPECT_EQ(Call("tile_exists", {front}), 0);
}

// Every layer call touches only tiles of exactly the given depth. The shift moves b from (50, 0)
// to (55, -2), so (56, 0) is inside it. (6, 0) lies in a at (0, 0) of depth 10, but c at the same
// place with depth 11 survives.
TEST_F(TileFunctionsTest, LayerFunctionsWorkOnExactlyOneDepth) {
  const double a = Add(0, 0, 10);
  const double b = Add(50, 0, 10);
  const double c = Add(0, 0, 11);
  Call("tile_layer_hide", {10});
  EXPECT_EQ(Call("tile_get_visible", {a}), 0);
  EXPECT_EQ(Call("tile_get_visible", {b}), 0);
  EXPECT_EQ(Call("tile_get_visible", {c}), 1);
  Call("tile_layer_show", {10});
  EXPECT_EQ(Call("tile_get_visible", {a}), 1);
  Call("tile_layer_shift", {10, 5, -2});
  EXPECT_EQ(Call("tile_get_x", {b}), 55);
  EXPECT_EQ(Call("tile_get_y", {b}), -2);
  EXPECT_EQ(Call("tile_get_x", {c}), 0);
  EXPECT_EQ(Call("tile_layer_find", {10, 56, 0}), b);
  EXPECT_EQ(Call("tile_layer_find", {11, 56, 0}), -1);
  Call("tile_layer_delete_at", {10, 6, 0});
  EXPECT_EQ(Call("tile_exists", {a}), 0);
  EXPECT_EQ(Call("tile_exists", {c}), 1);
  // After b moves to depth 11, layer 11 holds b and c, so deleting it leaves no tiles.
  Call("tile_layer_depth", {10, 11});
  EXPECT_EQ(Call("tile_get_depth", {b}), 11);
  Call("tile_layer_delete", {11});
  EXPECT_EQ(TileCount(), 0u);
}

}  // namespace
}  // namespace vendrel::graphics
