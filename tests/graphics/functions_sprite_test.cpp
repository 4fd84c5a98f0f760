// The sprite and background built-ins called through the function
// registry on a recording device: argument counts, results and messages
// for resources that do not exist, flags that must exceed 0.5, and
// resources made from files, the screen and surfaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/errors.h"
#include "code/function_registry.h"
#include "graphics/function_families.h"
#include "graphics/resource_draw.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "interpreter/error_display.h"
#include "platform/message_box.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"
#include "runtime/instance.h"
#include "runtime/room_state.h"
#include "tests/graphics/recording_fixture.h"
#include "tests/image_test_files.h"
#include "tests/temp_path.h"
#include "tests/solid_image.h"
#include "tests/builtin_call.h"

namespace vendrel::graphics {
namespace {

using interp::RValue;

// Fixture for the sprite and background built-ins. Sprite 0 (4 by 2, one frame) and background 0
// (3 by 3) exist, and slot 1 of each table is empty, so resources a test creates land at index 2.
// Files a test writes are recorded for removal.
class SpriteFunctionsTest : public vendrel::testing::RecordingDeviceTest {
 protected:
  void SetUp() override {
    RecordingDeviceTest::SetUp();
    platform::SetHeadless(true);
    interp::ErrorSettings().show_errors = false;
    interp::ErrorSettings().write_error_log = false;
    ClearError();
    // The surface family is registered as well, because the capture tests need surfaces to read
    // from.
    RegisterSpriteFunctions();
    RegisterBackgroundFunctions();
    RegisterSurfaceFunctions();
    resources::Resources().Clear();
    // Sprite 0 and background 0 exist; slot 1 of each is empty.
    auto sprite = std::make_unique<resources::CSprite>();
    sprite->width = 4;
    sprite->height = 2;
    sprite->frames.push_back(testing::SolidImage(4, 2, 0xFFFF0000));
    // FramesChanged is called after the frame is added and before the sprite is stored.
    sprite->FramesChanged();
    resources::Resources().sprites.Set(0, std::move(sprite), "spr_red");
    // A null entry makes slot 1 part of the table but empty, so both tables count two slots.
    resources::Resources().sprites.Set(1, nullptr, "");
    auto background = std::make_unique<resources::CBackground>();
    background->width = 3;
    background->height = 3;
    background->image = testing::SolidImage(3, 3, 0xFF0000FF);
    resources::Resources().backgrounds.Set(0, std::move(background), "bg_blue");
    resources::Resources().backgrounds.Set(1, nullptr, "");
    // Textures are built only once both resources are set.
    BuildResourceTextures();
  }

  // Besides undoing SetUp, removes every file File wrote, whether or not the test passed.
  void TearDown() override {
    resources::Resources().Clear();
    interp::ErrorSettings() = interp::ErrorOptions();
    for (const std::string& path : written_) std::remove(path.c_str());
    RecordingDeviceTest::TearDown();
  }

  static void ClearError() {
    code::Errors().last_error.clear();
    code::Errors().error_occurred = false;
  }
  // The message reported since the last check ("" for none).
  static std::string TakeError() {
    std::string message = code::Errors().error_occurred ? code::Errors().last_error : "";
    ClearError();
    return message;
  }
  // No calling instance is passed here.
  static RValue Call(const std::string& name, std::vector<RValue> args) {
    return testing::CallBuiltin(name, std::move(args));
  }
  static RValue R(double v) { return RValue(v); }
  static RValue S(const std::string& s) { return RValue(s); }

  // Writes the bytes to a fresh temporary path with the given suffix and records the path in
  // written_ for TearDown.
  std::string File(const std::string& suffix, const vendrel::testing::Bytes& bytes) {
    std::string path = vendrel::testing::TestTempPath(suffix);
    vendrel::testing::WriteBytes(path, bytes);
    written_.push_back(path);
    return path;
  }

  std::vector<std::string> written_;
};

// The size check holds the table at 50 rows, so a dropped row is noticed. The loop then checks
// that each name is registered with its count.
TEST_F(SpriteFunctionsTest, EveryFunctionIsRegisteredWithItsArgumentCount) {
  struct Row {
    const char* name;
    int count;
  };
  const Row rows[] = {
      {"sprite_name", 1}, {"sprite_get_name", 1}, {"sprite_exists", 1},
      {"sprite_get_number", 1}, {"sprite_get_width", 1}, {"sprite_get_height", 1},
      {"sprite_get_transparent", 1}, {"sprite_get_smooth", 1}, {"sprite_get_preload", 1},
      {"sprite_get_precise", 1}, {"sprite_get_xoffset", 1}, {"sprite_get_yoffset", 1},
      {"sprite_get_bbox_mode", 1}, {"sprite_get_bbox_left", 1}, {"sprite_get_bbox_right", 1},
      {"sprite_get_bbox_top", 1}, {"sprite_get_bbox_bottom", 1}, {"sprite_set_offset", 3},
      {"sprite_set_bbox_mode", 2}, {"sprite_set_bbox", 5}, {"sprite_set_precise", 2},
      {"sprite_set_alpha_from_sprite", 2}, {"sprite_create_from_screen", 10},
      {"sprite_add_from_screen", 5}, {"sprite_create_from_surface", 11},
      {"sprite_add_from_surface", 6}, {"sprite_add", 8}, {"sprite_replace", 9},
      {"sprite_delete", 1}, {"sprite_duplicate", 1}, {"sprite_assign", 2},
      {"sprite_merge", 2}, {"background_name", 1}, {"background_get_name", 1},
      {"background_exists", 1}, {"background_get_width", 1}, {"background_get_height", 1},
      {"background_get_transparent", 1}, {"background_get_smooth", 1},
      {"background_get_preload", 1}, {"background_set_alpha_from_background", 2},
      {"background_create_from_screen", 7}, {"background_create_from_surface", 8},
      {"background_create_color", 4}, {"background_create_gradient", 6},
      {"background_add", 4}, {"background_replace", 5}, {"background_delete", 1},
      {"background_duplicate", 1}, {"background_assign", 2},
  };
  EXPECT_EQ(std::size(rows), 50u);
  for (const Row& row : rows) {
    int index = code::FindBuiltinFunction(row.name);
    ASSERT_GE(index, 0) << row.name;
    EXPECT_EQ(code::FunctionArgCount(index), row.count) << row.name;
  }
}

TEST_F(SpriteFunctionsTest, MissingResourcesGiveNeutralResultsAndTheirMessages) {
  struct Case {
    const char* name;
    std::vector<RValue> args;
    RValue result;
    const char* message;
  };
  // Name getters return a string reading <undefined> for a missing resource; it is compared by
  // kind and then by text below.
  const RValue undefined(std::string("<undefined>"));
  // Index 1 is an empty slot, 5 and -1 lie outside the tables.
  const Case cases[] = {
      {"sprite_name", {R(1)}, undefined, ""},
      {"sprite_get_name", {R(-1)}, undefined, ""},
      {"sprite_exists", {R(1)}, R(0), ""},
      {"sprite_get_number", {R(5)}, R(-1), ""},
      {"sprite_get_width", {R(1)}, R(-1), ""},
      {"sprite_get_precise", {R(1)}, R(-1), ""},
      {"sprite_get_bbox_bottom", {R(1)}, R(-1), ""},
      {"sprite_set_offset", {R(1), R(2), R(3)}, R(0), ""},
      {"sprite_set_alpha_from_sprite", {R(0), R(1)}, R(0), ""},
      {"sprite_add_from_screen", {R(1), R(0), R(0), R(2), R(2)}, R(0),
       "Trying to add to non-existing sprite."},
      {"sprite_add_from_surface", {R(5), R(0), R(0), R(0), R(2), R(2)}, R(0),
       "Trying to add to non-existing sprite."},
      {"sprite_replace", {R(1), S("x.png"), R(1), R(1), R(1), R(0), R(0), R(0), R(0)}, R(0),
       "Trying to replace non-existing sprite."},
      {"sprite_delete", {R(1)}, R(0), "Trying to delete non-existing sprite."},
      {"sprite_duplicate", {R(1)}, R(0), "Trying to duplicate non-existing sprite."},
      {"sprite_assign", {R(0), R(1)}, R(0), "Error assigning a sprite."},
      {"sprite_assign", {R(7), R(0)}, R(0), "Error assigning a sprite."},
      {"sprite_merge", {R(1), R(0)}, R(0), "Trying to merge to non-existing sprite."},
      {"sprite_merge", {R(0), R(1)}, R(0), "Trying to merge from non-existing sprite."},
      {"sprite_add", {S("no such file.png"), R(1), R(1), R(1), R(0), R(0), R(0), R(0)}, R(-1),
       ""},
      {"background_name", {R(1)}, undefined, ""},
      {"background_exists", {R(5)}, R(0), ""},
      {"background_get_width", {R(1)}, R(-1), ""},
      {"background_get_preload", {R(-1)}, R(-1), ""},
      {"background_set_alpha_from_background", {R(1), R(0)}, R(0), ""},
      {"background_replace", {R(1), S("x.png"), R(0), R(0), R(0)}, R(0),
       "Trying to replace non-existing background."},
      {"background_delete", {R(1)}, R(0), "Trying to delete non-existing background."},
      {"background_duplicate", {R(5)}, R(0), "Trying to duplicate non-existing background."},
      {"background_assign", {R(0), R(1)}, R(0), "Error assigning a background."},
      {"background_add", {S("no such file.png"), R(0), R(0), R(0)}, R(-1), ""},
  };
  // Each case checks both result and message: the kind first, then the text for strings or the
  // number otherwise.
  for (const Case& c : cases) {
    RValue result = Call(c.name, c.args);
    EXPECT_EQ(result.kind, c.result.kind) << c.name;
    if (c.result.IsString()) {
      EXPECT_EQ(result.str, c.result.str) << c.name;
    } else {
      EXPECT_EQ(result.real, c.result.real) << c.name;
    }
    std::string message = TakeError();
    // ends_with("") holds for any message, so cases that expect silence also need the exact check
    // below.
    EXPECT_TRUE(message.ends_with(c.message)) << c.name << ": " << message;
    if (*c.message == '\0') {
      EXPECT_EQ(message, "") << c.name;
    }
  }
  // Nothing was added, and the empty slots stay empty.
  EXPECT_EQ(resources::Resources().sprites.Count(), 2);
  // The failed sprite_assign from slot 1 left it empty as well.
  EXPECT_FALSE(resources::Resources().sprites.Exists(1));
  EXPECT_EQ(resources::Resources().backgrounds.Count(), 2);
}

TEST_F(SpriteFunctionsTest, GettersAndSettersOfAnExistingSprite) {
  EXPECT_EQ(Call("sprite_name", {R(0)}).str, "spr_red");
  // An index of 0.4 is read as sprite 0, which has one frame.
  EXPECT_EQ(Call("sprite_get_number", {R(0.4)}).real, 1);
  EXPECT_EQ(Call("sprite_get_width", {R(0)}).real, 4);
  // The fixture never set transparency, yet the getter gives 1.
  EXPECT_EQ(Call("sprite_get_transparent", {R(0)}).real, 1);
  Call("sprite_set_offset", {R(0), R(2.5), R(-3)});  // halves to even
  EXPECT_EQ(Call("sprite_get_xoffset", {R(0)}).real, 2);
  // A whole negative offset is kept as given.
  EXPECT_EQ(Call("sprite_get_yoffset", {R(0)}).real, -3);
  Call("sprite_set_bbox", {R(0), R(1), R(1), R(2), R(1)});  // not manual: ignored
  // The box is unchanged: left stays 0.
  EXPECT_EQ(Call("sprite_get_bbox_left", {R(0)}).real, 0);
  // Mode 2 lets the next sprite_set_bbox apply. Its arguments after the sprite give left 1 and
  // right 2.
  Call("sprite_set_bbox_mode", {R(0), R(2)});
  Call("sprite_set_bbox", {R(0), R(1), R(0), R(2), R(1)});
  EXPECT_EQ(Call("sprite_get_bbox_mode", {R(0)}).real, 2);
  EXPECT_EQ(Call("sprite_get_bbox_left", {R(0)}).real, 1);
  EXPECT_EQ(Call("sprite_get_bbox_right", {R(0)}).real, 2);
  // 0.5 counts for precise.
  Call("sprite_set_precise", {R(0), R(0)});
  EXPECT_EQ(Call("sprite_get_precise", {R(0)}).real, 0);
  Call("sprite_set_precise", {R(0), R(0.5)});
  EXPECT_EQ(Call("sprite_get_precise", {R(0)}).real, 1);
  // Turning precise on leaves the sprite with masks.
  EXPECT_TRUE(resources::Resources().sprites.Get(0)->HasMasks());
  // None of these calls reported an error.
  EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteFunctionsTest, InstancesOfTheRunningRoomTakeTheNewBox) {
  // The global game state is replaced by one running room, made current through room = 0, so
  // sprite changes can reach its instances.
  runtime::GameState& game = runtime::Game();
  game = runtime::GameState();
  game.runtime_rooms.push_back(std::make_unique<runtime::CRunRoom>());
  game.room = 0;
  auto instance = std::make_unique<runtime::CInstance>(100001, -1);
  instance->x = 10;
  instance->y = 20;
  instance->sprite_index = 0;
  // Sprite 0 has origin (0, 0) and is 4 wide, so an instance at x 10 spans 10 to 13.
  instance->ComputeBoundingBox();
  runtime::CInstance* placed = game.runtime_rooms[0]->Append(std::move(instance));
  EXPECT_EQ(placed->bbox_left, 10);
  EXPECT_EQ(placed->bbox_right, 13);

  Call("sprite_set_bbox_mode", {R(0), R(2)});
  Call("sprite_set_bbox", {R(0), R(1), R(0), R(2), R(1)});
  // No recompute is called here: setting the box updates the running room's instances, giving left
  // 10 + 1 and right 10 + 2.
  EXPECT_EQ(placed->bbox_left, 11);
  EXPECT_EQ(placed->bbox_right, 12);
  // Offset (1, 1) shifts the box: left 10 - 1 + 1 = 10, top 20 - 1 + 0 = 19.
  Call("sprite_set_offset", {R(0), R(1), R(1)});
  EXPECT_EQ(placed->bbox_left, 10);
  EXPECT_EQ(placed->bbox_top, 19);
  Call("sprite_delete", {R(0)});
  // Without a sprite the box no longer covers the instance.
  EXPECT_FALSE(placed->bbox_left <= 10 && 10 <= placed->bbox_right);
  // Resets the global game state so later tests do not see this room.
  runtime::Game() = runtime::GameState();
}

TEST_F(SpriteFunctionsTest, SmoothAndPreloadMustExceedOneHalf) {
  // A 2 by 2 solid PNG written to a temporary file.
  std::string path =
      File(".png", vendrel::testing::MakePng(2, 2, std::vector<uint32_t>(4, 0xFF00FF00)));
  // Every flag is 0.5. Below, precise and transparent read as on, but smooth and preload read as
  // off.
  int index = int(
      Call("sprite_add", {S(path), R(1), R(0.5), R(0.5), R(0.5), R(0.5), R(0), R(0)}).real);
  // Slots 0 and 1 are taken, so the new sprite gets index 2 and a generated name ending in that
  // index.
  ASSERT_EQ(index, 2);
  EXPECT_EQ(Call("sprite_get_name", {R(index)}).str, "__newsprite2");
  EXPECT_EQ(Call("sprite_get_precise", {R(index)}).real, 1);
  EXPECT_EQ(Call("sprite_get_transparent", {R(index)}).real, 1);
  EXPECT_EQ(Call("sprite_get_smooth", {R(index)}).real, 0);
  EXPECT_EQ(Call("sprite_get_preload", {R(index)}).real, 0);
  // With 0.51 for both flags and 2 images, the replacement is smooth, preloaded and has two
  // frames.
  EXPECT_EQ(Call("sprite_replace",
                 {R(index), S(path), R(2), R(0), R(0), R(0.51), R(0.51), R(1), R(1)})
                .real,
            1);
  EXPECT_EQ(Call("sprite_get_smooth", {R(index)}).real, 1);
  EXPECT_EQ(Call("sprite_get_preload", {R(index)}).real, 1);
  EXPECT_EQ(Call("sprite_get_number", {R(index)}).real, 2);
  // A missing file makes sprite_replace return 0 and report nothing, as the final TakeError shows.
  EXPECT_EQ(Call("sprite_replace",
                 {R(index), S("missing.png"), R(2), R(0), R(0), R(0), R(0), R(1), R(1)})
                .real,
            0);

  // With 0.5 flags, background_add turns transparent and smooth on but leaves preload off. It
  // takes index 2, the next slot in its own table.
  int background = int(Call("background_add", {S(path), R(0.5), R(0.5), R(0.5)}).real);
  ASSERT_EQ(background, 2);
  EXPECT_EQ(Call("background_get_name", {R(background)}).str, "__newbackground2");
  EXPECT_EQ(Call("background_get_transparent", {R(background)}).real, 1);
  EXPECT_EQ(Call("background_get_smooth", {R(background)}).real, 1);
  EXPECT_EQ(Call("background_get_preload", {R(background)}).real, 0);
  EXPECT_EQ(Call("background_get_width", {R(background)}).real, 2);
  EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteFunctionsTest, ScreenAndSurfaceCapturesBecomeSpritesAndBackgrounds) {
  // The back buffer is cleared to a colour; a surface holds another.
  device_->Clear(true, false, 0xFF204060, 1.0f);
  int surface = int(Call("surface_create", {R(8), R(8)}).real);
  ASSERT_GE(surface, 0);
  // The target is set and reset through the C++ calls, not the built-ins.
  ASSERT_TRUE(SetSurfaceTarget(surface));
  device_->Clear(true, false, 0x80112233, 1.0f);
  ASSERT_TRUE(ResetSurfaceTarget());

  // Captures a 5 by 3 region from (1, 1). The last two arguments set the origin, x 2 here.
  int sprite = int(Call("sprite_create_from_screen",
                        {R(1), R(1), R(5), R(3), R(1), R(0), R(0), R(0), R(2), R(1)})
                       .real);
  ASSERT_EQ(sprite, 2);
  const resources::CSprite* s = resources::Resources().sprites.Get(sprite);
  ASSERT_EQ(s->FrameCount(), 1);
  EXPECT_EQ(s->width, 5);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(s->x_origin, 2);
  // The captured pixel is the colour the back buffer was cleared to.
  EXPECT_EQ(s->frames[0].pixels[0], 0xFF204060u);
  // A texture was made for the new frame.
  EXPECT_TRUE(TextureExists(FrameTexture(*resources::Resources().sprites.Get(sprite), 0)));

  // Surfaces keep their alpha; frames added are resized to the sprite.
  Call("sprite_add_from_surface", {R(sprite), R(surface), R(0), R(0), R(8), R(8)});
  ASSERT_EQ(s->FrameCount(), 2);
  // The 8 by 8 capture is resized to the sprite's 5-pixel width.
  EXPECT_EQ(s->frames[1].width, 5);
  EXPECT_EQ(s->frames[1].pixels[0], 0x80112233u);
  // A screen capture is added too, giving three frames.
  Call("sprite_add_from_screen", {R(sprite), R(0), R(0), R(2), R(2)});
  EXPECT_EQ(s->FrameCount(), 3);

  int from_surface = int(Call("sprite_create_from_surface",
                              {R(surface), R(0), R(0), R(4), R(4), R(0), R(0), R(0), R(0),
                               R(0), R(0)})
                             .real);
  // A new sprite made from the surface also keeps the surface's alpha of 0x80.
  EXPECT_EQ(resources::Resources().sprites.Get(from_surface)->frames[0].pixels[0],
            0x80112233u);

  // A 6 by 2 background captured from the top-left of the screen.
  int background = int(
      Call("background_create_from_screen", {R(0), R(0), R(6), R(2), R(0), R(0), R(0)}).real);
  const resources::CBackground* b = resources::Resources().backgrounds.Get(background);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 6);
  EXPECT_EQ(b->image->pixels[0], 0xFF204060u);
  background = int(Call("background_create_from_surface",
                        {R(surface), R(0), R(0), R(3), R(3), R(0), R(0), R(1)})
                       .real);
  b = resources::Resources().backgrounds.Get(background);
  EXPECT_EQ(b->image->pixels[0], 0x80112233u);
  // The last argument, 1, turned preload on.
  EXPECT_TRUE(b->preload);
  EXPECT_EQ(TakeError(), "");
}

TEST_F(SpriteFunctionsTest, ColourAndGradientBackgroundsCopiesAndDeletion) {
  // A 4 by 2 background of colour 255 with preload 1 lands at index 2.
  int color = int(Call("background_create_color", {R(4), R(2), R(255), R(1)}).real);
  ASSERT_EQ(color, 2);
  const resources::CBackground* b = resources::Resources().backgrounds.Get(color);
  // Colour 255 becomes full-alpha 0xFFFF0000.
  EXPECT_EQ(b->image->pixels[0], 0xFFFF0000u);
  EXPECT_TRUE(b->preload);
  // col1, col2, kind: black on the left to white on the right.
  int gradient = int(
      Call("background_create_gradient", {R(4), R(1), R(0), R(16777215), R(0), R(0)}).real);
  b = resources::Resources().backgrounds.Get(gradient);
  // The leftmost pixel is pure black.
  EXPECT_EQ(b->image->pixels[0], 0xFF000000u);
  EXPECT_EQ(b->image->pixels[2], 0xFF808080u);  // mix(2 / 4) rounds 127.5 to 128

  // The colour background took slot 2 and the gradient slot 3, so the copy gets 4.
  int copy = int(Call("background_duplicate", {R(color)}).real);
  EXPECT_EQ(copy, 4);
  // Assigning copies the content into background 0, which is now 4 wide, but its name stays
  // bg_blue.
  Call("background_assign", {R(0), R(copy)});
  EXPECT_EQ(Call("background_get_width", {R(0)}).real, 4);
  EXPECT_EQ(Call("background_name", {R(0)}).str, "bg_blue");
  // background_delete returns 0, yet the copy is gone afterwards and no error is reported.
  EXPECT_EQ(Call("background_delete", {R(copy)}).real, 0);
  EXPECT_EQ(Call("background_exists", {R(copy)}).real, 0);

  // No sprite was added in this test, so the copy of sprite 0 takes slot 2.
  int sprite_copy = int(Call("sprite_duplicate", {R(0)}).real);
  EXPECT_EQ(sprite_copy, 2);
  // Merging appends sprite 0's single frame to the copy's single frame, 2 in all.
  Call("sprite_merge", {R(sprite_copy), R(0)});
  EXPECT_EQ(Call("sprite_get_number", {R(sprite_copy)}).real, 2);
  // Assigning into the empty slot 1 fills it, whereas assigning from it reported an error.
  Call("sprite_assign", {R(1), R(sprite_copy)});
  EXPECT_EQ(Call("sprite_get_number", {R(1)}).real, 2);
  // sprite_delete returns 1, where background_delete above returned 0.
  EXPECT_EQ(Call("sprite_delete", {R(sprite_copy)}).real, 1);
  EXPECT_EQ(Call("sprite_exists", {R(sprite_copy)}).real, 0);
  // None of these calls reported an error.
  EXPECT_EQ(TakeError(), "");
}

}  // namespace
}  // namespace vendrel::graphics
