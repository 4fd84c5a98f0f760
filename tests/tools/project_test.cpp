/*
 * Tests the vpack project converter. BuildGameData turns a folder of game.json, per-resource JSON,
 * .code files and PNGs into game data bytes. Load reads those bytes back through the runner's
 * reader so that fields can be checked. UnpackGameData writes such a folder from bytes, and a
 * build from it must give back the same bytes. WriteRichProject and OddGame supply inputs that
 * cover many fields and unusual values. Other tests check that faults name their file and field,
 * and cover code checking, text conversion, JSON output and PNG encoding.
 */
#include "tools/vpack/project.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/png.h"
#include "runner/game_data.h"
#include "tools/vpack/project_json.h"
#include "tools/vpack/vpack.h"

namespace vendrel::vpack {
namespace {

namespace fs = std::filesystem;
namespace res = vendrel::resources;

// A folder of its own under the system's temporary directory, removed when
// the test ends.
class TempFolder {
 public:
  // The process id plus a static counter keeps the folders of concurrent test processes, and of
  // several TempFolders in one test, apart. Leftovers from an earlier run are removed first.
  TempFolder() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("vendrel_project_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload makes a failed removal be ignored rather than throw out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes in binary mode, so CR and LF bytes reach the file exactly as given.
void Write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Byte i is seed + i × 37, wrapping modulo 256, with 4 channels for RGBA and 1 for gray; for
// example seed 0 gives byte 7 = 259 - 256 = 3. An encode failure is recorded but the bytes are
// still returned.
std::string Png(int width, int height, platform::PngFormat format, uint8_t seed) {
  platform::PngPixels pixels;
  pixels.width = width;
  pixels.height = height;
  size_t channels = format == platform::PngFormat::Rgba ? 4 : 1;
  pixels.bytes.resize(size_t(width * height) * channels);
  for (size_t i = 0; i < pixels.bytes.size(); ++i) pixels.bytes[i] = uint8_t(seed + i * 37);
  // Leave the first pixel fully transparent, so boxes and masks have work.
  if (channels == 4) pixels.bytes[3] = 0;
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(platform::EncodePng(pixels, format, file, error)) << error;
  return std::string(file.begin(), file.end());
}

// A load failure is recorded and whatever was read is returned, so later checks report their own
// differences.
runner::GameData Load(const std::vector<uint8_t>& bytes) {
  runner::GameData game;
  runner::CStream stream(bytes);
  runner::LoadResult result = runner::ReadGameData(stream, game);
  EXPECT_TRUE(result.Loaded()) << result.message;
  return game;
}

// Every file below [root], by relative path.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), root).generic_string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// A project that uses every kind of resource and most fields.
void WriteRichProject(const fs::path& root) {
  // Besides the fields, this covers: a null sound entry that keeps an empty slot, a sprite whose
  // name differs from its file name, and a room order that differs from the room list.
  Write(root / "game.json", R"({
  "game_id": 31337,
  "guid": "00112233-4455-6677-8899-aabbccddeeff",
  "debug_mode": true,
  "scramble_seed": 777,
  "settings": {"full_screen": true, "scaling": -1, "window_color": "#102030",
               "loading_image": "loading.png", "progress_back_image": "back.bmp",
               "loading_image_alpha": 200, "priority": 2},
  "constants": {"MAX_LIVES": "3", "TITLE": "\"Caf\u00e9\""},
  "information": {"caption": "How to play", "modal": false, "left": 10},
  "library_code": ["global.lib = 1;", {"file": "library/extra.code"}],
  "room_order": ["rm_two", "rm_one"],
  "sounds": ["snd_beep", null],
  "sprites": ["spr_ball", {"name": "spr wall", "file": "spr_wall"}],
  "backgrounds": ["bg_tiles"],
  "paths": ["pth_loop"],
  "scripts": ["scr_double"],
  "fonts": ["fnt_main"],
  "timelines": ["tl_spawn"],
  "objects": ["obj_wall", "obj_ball", null, "obj_child"],
  "rooms": ["rm_one", "rm_two"]
})");
  // This image is 4 × 3 RGBA, which the build must convert to a 24-bit BMP; the 54-byte header
  // plus 4 × 3 × 3 = 36 pixel bytes gives the minimum size checked later.
  Write(root / "loading.png", Png(4, 3, platform::PngFormat::Rgba, 9));
  Write(root / "back.bmp", "BM-not-really-a-bitmap");
  Write(root / "info.rtf", "{\\rtf1\\ansi Press \\b space\\b0 .}");
  // The UTF-8 é must reach the game data as the single byte E9, and the CR LF line ends must be
  // kept.
  Write(root / "library/extra.code", "// caf\xC3\xA9\r\nglobal.extra = 2;\r\n");
  Write(root / "sounds/snd_beep.json",
        R"({"kind": "3d", "data": "snd_beep.wav", "volume": 0.5, "pan": -0.25,
            "effects": 3, "preload": false})");
  // Twelve bytes that are no real WAV: sound data is stored as it is, not decoded.
  Write(root / "sounds/snd_beep.wav", std::string("RIFF\0\1\2\3WAVE", 12));
  Write(root / "sprites/spr_ball/0.png", Png(3, 2, platform::PngFormat::Rgba, 1));
  Write(root / "sprites/spr_ball/1.png", Png(3, 2, platform::PngFormat::Rgba, 2));
  Write(root / "sprites/spr_ball/sprite.json", R"({"x_origin": 1, "y_origin": 1})");
  Write(root / "sprites/spr_wall/0.png", Png(2, 2, platform::PngFormat::Rgba, 3));
  Write(root / "backgrounds/bg_tiles.png", Png(8, 4, platform::PngFormat::Rgba, 4));
  // Points may be arrays or objects, with an optional third value for speed; the checks expect 50
  // for the second point and 100 for the third, which gives none.
  Write(root / "paths/pth_loop.json",
        R"({"kind": "smooth", "precision": 3,
            "points": [[0, 0], [100, 0, 50], {"x": 100, "y": 100}]})");
  Write(root / "scripts/scr_double.code", "return argument0 * 2;\n");
  // Going by the checks, the fifth number of a glyph becomes its advance and the sixth its offset.
  // So glyph 65 advances 6, and glyph 66 has offset -1.
  Write(root / "fonts/fnt_main.json",
        R"({"name": "Arial", "size": 10, "first": 65, "last": 66,
            "glyphs": {"65": [0, 0, 5, 8, 6, 0], "66": [6, 0, 5, 8, 6, -1]}})");
  Write(root / "fonts/fnt_main.png", Png(12, 8, platform::PngFormat::Gray, 5));
  // The code moment is written inline, while the action moment gives explicit argument kinds. An
  // applies_to of "other" is stored as -2.
  Write(root / "timelines/tl_spawn.json", R"({"moments": [
    {"step": 0, "code": "instance_create(0, 0, obj_ball);"},
    {"step": 30, "actions": [{"kind": "normal", "function": "action_sound",
                              "arguments": ["snd_beep", "0"], "argument_kinds": [6, 3],
                              "applies_to": "other"}]}]})");
  Write(root / "objects/obj_wall.json", R"({"sprite": "spr wall", "solid": true})");
  // An alarm action that names obj_wall is stored as applies_to 0, obj_wall's index, and keeps the
  // given second_id of 611.
  Write(root / "objects/obj_ball.json", R"({"sprite": "spr_ball", "depth": -10, "events": [
    {"type": "create", "code": {"file": "obj_ball.create.code"}},
    {"type": "collision", "number": "obj_wall",
     "actions": [{"kind": "code", "arguments": ["move_bounce_all(true);"]}, {"kind": "exit"}]},
    {"type": "alarm", "number": 3,
     "actions": [{"kind": "variable", "arguments": ["score", "10"], "relative": true,
                  "applies_to": "obj_wall", "first_id": 1, "second_id": 611}]},
    {"type": "keypress", "number": 32, "code": "speed = 4;"},
    {"type": "other", "number": 10, "version": 399}]})");
  Write(root / "objects/obj_ball.create.code", "direction = random(360);\nspeed = 2;\n");
  Write(root / "objects/obj_child.json",
        R"({"parent": "obj_ball", "version": 400, "mask": 1, "visible": false})");
  // Only the wall instance has an id (100050), so the ball instance must be numbered 100051. The
  // stretched 8-pixel-wide background is expected to scale by 80 across a 640-pixel room.
  Write(root / "rooms/rm_one.json", R"({
    "caption": "One", "speed": 60, "background_color": "#000000",
    "creation_code": {"file": "rm_one.creation.code"},
    "backgrounds": [{"visible": true, "background": "bg_tiles", "stretch": true}],
    "views_enabled": true,
    "views": [{"visible": true, "view_width": 320, "followed_object": "obj_ball"}],
    "instances": [{"object": "obj_ball", "x": 5, "y": 6, "creation_code": "hspeed = 1;"},
                  {"object": "obj_wall", "x": 0, "y": 0, "id": 100050}],
    "tiles": [{"background": "bg_tiles", "x": 1, "y": 2, "width": 2, "height": 2,
               "depth": 1000}]})");
  Write(root / "rooms/rm_one.creation.code", "room_caption = \"One\";\n");
  Write(root / "rooms/rm_two.json", "{}");
}

// A checked-in minimal project. The first instance gets id 100001, the room is 640 wide, and
// settings left out keep their defaults.
TEST(Project, TinyHandWrittenProjectBuilds) {
  runner::GameData game =
      Load(BuildGameData(fs::path(VENDREL_SOURCE_DIR) / "tests/tools/fixtures/tiny"));
  const res::GameResources& r = game.resources;
  ASSERT_EQ(r.objects.Count(), 1);
  EXPECT_EQ(r.objects.Name(0), "obj_hello");
  const res::CEvent* create = r.objects.Get(0)->Event(res::kEventCreate, 0);
  ASSERT_NE(create, nullptr);
  ASSERT_EQ(create->Count(), 1);
  EXPECT_EQ(create->actions[0].kind, res::kActionCode);
  EXPECT_EQ(create->actions[0].execution_type, res::kExecuteCode);
  // The code read from the fixture's file ends in CR LF.
  EXPECT_EQ(create->actions[0].argument_texts[0], "show_message(\"Hello, world\");\r\ngame_end();\r\n");
  const res::CRoom* room = r.rooms.Get(0);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->caption, "Hello");
  EXPECT_EQ(room->width, 640);
  EXPECT_EQ(room->speed, 30);
  ASSERT_EQ(room->instances.size(), 1u);
  EXPECT_EQ(room->instances[0].object, 0);
  EXPECT_EQ(room->instances[0].id, 100001);
  EXPECT_EQ(r.last_instance_id, 100001);
  EXPECT_EQ(r.room_order.rooms, (std::vector<int32_t>{0}));
  // Settings keep their defaults.
  EXPECT_TRUE(game.settings.ShowProgressBar);
  EXPECT_EQ(game.settings.Scaling, 100);
}

TEST(Project, RichProjectBuildsWithEveryField) {
  TempFolder folder;
  WriteRichProject(folder.path());
  runner::GameData game = Load(BuildGameData(folder.path()));
  EXPECT_EQ(game.identity.GameId, 31337);
  EXPECT_TRUE(game.identity.DebugMode);
  EXPECT_EQ(game.identity.GameGuid[0], 0x00);
  EXPECT_EQ(game.identity.GameGuid[15], 0xFF);
  EXPECT_EQ(game.seed, 777);
  EXPECT_TRUE(game.settings.FullScreen);
  EXPECT_EQ(game.settings.Scaling, -1);
  // "#102030" is stored with red in the low byte: 0x302010.
  EXPECT_EQ(game.settings.WindowColor, 0x302010);
  EXPECT_EQ(game.settings.Priority, 2);
  EXPECT_EQ(game.settings.LoadingImageAlpha, 200);
  // A PNG loading image becomes a 24-bit BMP; a BMP is taken as it is.
  ASSERT_GE(game.settings.LoadingImage.size(), 54u + 3 * 4 * 3);
  EXPECT_EQ(game.settings.LoadingImage[0], 'B');
  // Byte 28 of a BMP header holds the bits per pixel.
  EXPECT_EQ(game.settings.LoadingImage[28], 24);
  EXPECT_EQ(std::string(game.settings.ProgressBackImage.begin(), game.settings.ProgressBackImage.end()),
            "BM-not-really-a-bitmap");
  ASSERT_EQ(game.settings.Constants.size(), 2u);
  EXPECT_EQ(game.settings.Constants[1].name, "TITLE");
  EXPECT_EQ(game.settings.Constants[1].value, "\"Caf\xE9\"");

  const res::GameResources& r = game.resources;
  EXPECT_EQ(r.information.caption, "How to play");
  EXPECT_FALSE(r.information.modal);
  EXPECT_EQ(r.information.left, 10);
  // top was not given, and it reads back as -1.
  EXPECT_EQ(r.information.top, -1);
  EXPECT_EQ(std::string(r.information.text.begin(), r.information.text.end()),
            "{\\rtf1\\ansi Press \\b space\\b0 .}");
  EXPECT_EQ(r.library_code,
            (std::vector<std::string>{"global.lib = 1;", "// caf\xE9\r\nglobal.extra = 2;\r\n"}));
  // room_order names rm_two, then rm_one, which map to room indices 1 and 0.
  EXPECT_EQ(r.room_order.rooms, (std::vector<int32_t>{1, 0}));

  const res::CSound* sound = r.sounds.Get(0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->kind, res::kSound3D);
  EXPECT_EQ(sound->file_type, ".wav");
  EXPECT_EQ(sound->file_name, "snd_beep.wav");
  ASSERT_TRUE(sound->data.has_value());
  EXPECT_EQ(sound->data->size(), 12u);
  EXPECT_EQ(sound->pan, -0.25);
  EXPECT_FALSE(sound->preload);
  // The null in the sounds list leaves slot 1 empty rather than shifting later sounds.
  EXPECT_FALSE(r.sounds.Exists(1));

  const res::CSprite* ball = r.sprites.Get(0);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->width, 3);
  EXPECT_EQ(ball->height, 2);
  EXPECT_EQ(ball->FrameCount(), 2);
  EXPECT_EQ(ball->x_origin, 1);
  // The first pixel of each frame is transparent: the box starts at x 1
  // or y 1 there, and the automatic box covers the rest.
  EXPECT_EQ(ball->bbox_left, 0);
  EXPECT_EQ(ball->bbox_top, 0);
  EXPECT_EQ(ball->bbox_right, 2);
  EXPECT_EQ(ball->bbox_bottom, 1);
  EXPECT_FALSE(ball->MaskAt(0, 0, 0));
  EXPECT_TRUE(ball->MaskAt(0, 1, 0));
  EXPECT_EQ(r.sprites.Name(1), "spr wall");
  EXPECT_EQ(r.backgrounds.Get(0)->width, 8);
  ASSERT_TRUE(r.backgrounds.Get(0)->image.has_value());

  const res::CPath* path = r.paths.Get(0);
  ASSERT_EQ(path->points.size(), 3u);
  // The second point gives speed 50. The third, an object without speed, gets 100.
  EXPECT_EQ(path->points[1].speed, 50.0);
  EXPECT_EQ(path->points[2].speed, 100.0);
  EXPECT_EQ(path->kind, 1);
  EXPECT_FALSE(path->path_points.empty());

  // The script's trailing LF comes back as CR LF.
  EXPECT_EQ(r.scripts.Get(0)->source, "return argument0 * 2;\r\n");
  const res::CFont* font = r.fonts.Get(0);
  EXPECT_EQ(font->bitmap_width, 12);
  // A 12 × 8 gray PNG gives 96 bitmap bytes, one per pixel.
  EXPECT_EQ(font->glyph_bitmap.size(), 96u);
  EXPECT_EQ(font->offset[66], -1);
  EXPECT_EQ(font->advance[65], 6);
  // Glyph 67 lies outside first..last (65–66), so its advance stays 0.
  EXPECT_EQ(font->advance[67], 0);

  const res::CTimeLine* time_line = r.time_lines.Get(0);
  ASSERT_EQ(time_line->Count(), 2);
  const res::CAction& sound_action = time_line->moments[1].event.actions[0];
  EXPECT_EQ(sound_action.execution_type, res::kExecuteFunction);
  EXPECT_EQ(sound_action.argument_count, 2);
  EXPECT_EQ(sound_action.argument_kinds[1], 3);
  EXPECT_EQ(sound_action.applies_to, -2);

  const res::CObject* obj_ball = r.objects.Get(1);
  ASSERT_NE(obj_ball, nullptr);
  EXPECT_EQ(obj_ball->sprite, 0);
  EXPECT_EQ(obj_ball->depth, -10);
  const res::CEvent* collision = obj_ball->Event(res::kEventCollision, 0);
  ASSERT_NE(collision, nullptr);
  ASSERT_EQ(collision->Count(), 2);
  EXPECT_EQ(collision->actions[1].kind, res::kActionExit);
  const res::CAction& variable = obj_ball->Event(res::kEventAlarm, 3)->actions[0];
  EXPECT_EQ(variable.kind, res::kActionVariable);
  EXPECT_TRUE(variable.relative);
  EXPECT_EQ(variable.applies_to, 0);
  EXPECT_EQ(variable.second_id, 611);
  EXPECT_EQ(obj_ball->events[res::kEventOther].at(10).record_version, 399);
  EXPECT_NE(obj_ball->Event(res::kEventKeyPress, 32), nullptr);
  EXPECT_EQ(r.objects.Get(3)->parent, 1);
  EXPECT_EQ(r.objects.Get(3)->record_version, 400);
  // obj_wall names "spr wall", which resolves to sprite index 1 even though its files are under
  // spr_wall.
  EXPECT_EQ(r.objects.Get(0)->sprite, 1);

  const res::CRoom* room = r.rooms.Get(0);
  EXPECT_EQ(room->speed, 60);
  EXPECT_EQ(room->background_color, 0);
  EXPECT_EQ(room->creation_code, "room_caption = \"One\";\r\n");
  EXPECT_TRUE(room->backgrounds[0].stretch);
  EXPECT_EQ(room->backgrounds[0].x_scale, 80.0);  // 640 / 8
  EXPECT_EQ(room->views[0].view_width, 320);
  EXPECT_EQ(room->views[0].followed_object, 1);
  ASSERT_EQ(room->instances.size(), 2u);
  // An instance without an id numbers on from the highest id in use.
  EXPECT_EQ(room->instances[0].id, 100051);
  EXPECT_EQ(room->instances[0].creation_code, "hspeed = 1;");
  EXPECT_EQ(r.last_instance_id, 100051);
  ASSERT_EQ(room->tiles.size(), 1u);
  // The first tile id is 10000001.
  EXPECT_EQ(room->tiles[0].id, 10000001);
  EXPECT_EQ(room->tiles[0].depth, 1000.0);
  EXPECT_EQ(r.last_tile_id, 10000001);
}

// The bytes built from the original folder must equal those built from its unpacked copy.
// Comparing the second and third folders file by file also shows that unpacking always writes the
// same files.
TEST(Project, BuildUnpackBuildGivesTheSameGameData) {
  TempFolder first, second, third;
  WriteRichProject(first.path());
  std::vector<uint8_t> built = BuildGameData(first.path());
  UnpackGameData(built, second.path());
  std::vector<uint8_t> rebuilt = BuildGameData(second.path());
  // Writing is deterministic, so the same records give the same bytes.
  EXPECT_EQ(rebuilt, built);
  UnpackGameData(rebuilt, third.path());
  EXPECT_EQ(Files(third.path()), Files(second.path()));
}

// Game data that no editor would write but the format allows: every odd
// case the project format must carry through unpack and build unchanged.
runner::GameData OddGame() {
  // Values no editor would write but the format allows: duplicate constant names, non-ASCII bytes,
  // out-of-range indices, empty and stored-but-imageless frames, non-finite reals, and negative
  // sizes and ids.
  runner::GameData game;
  game.seed = 12;
  game.identity.GameId = -5;
  game.identity.GameGuid[3] = 0xAB;
  game.settings.ShowProgressBar = false;
  game.settings.LoadingImage = {'B', 'M', 0, 255};
  game.settings.WindowColor = -1;
  game.settings.Constants = {{"A", "1"}, {"A", "2"}, {"\x80uro", " spaced "}};
  res::GameResources& r = game.resources;
  r.last_instance_id = 7;
  r.last_tile_id = -3;
  r.information.text = {0, 1, 2, 255};
  r.information.caption = "Info \x81\x8D";
  r.library_code = {"", "a\r\nb", "\xE9t\xE9"};
  r.room_order.rooms = {0, 7, -1};

  auto sound = std::make_unique<res::CSound>();
  sound->file_type = "../x";
  sound->data = std::vector<uint8_t>{};
  sound->volume = INFINITY;
  sound->pan = -0.0;
  sound->kind = 9;
  // Slot 1 is left empty, and slot 2 takes the same name "same".
  r.sounds.Set(0, std::move(sound), "same");
  auto silent = std::make_unique<res::CSound>();
  r.sounds.Set(2, std::move(silent), "same");  // a duplicate name, slot 1 empty

  auto sprite = std::make_unique<res::CSprite>();
  sprite->width = 4;
  sprite->height = 4;
  sprite->bbox_mode = 7;
  sprite->bbox_left = -9;
  sprite->frames.resize(2);  // frame 0 stored without an image
  sprite->frames[1] = {2, 1, {0x80FF0000u, 0x00000000u}};
  r.sprites.Set(0, std::move(sprite), "has space");
  // These two names are equal but for case. The build refuses such names, and names with spaces,
  // in game.json, so unpack must still write these in a form that builds back to the same records.
  r.sprites.Set(1, std::make_unique<res::CSprite>(), "HAS_SPACE_");
  r.sprites.Set(2, std::make_unique<res::CSprite>(), "has_space_");

  auto background = std::make_unique<res::CBackground>();
  background->image = runner::CBitmap32();  // stored, but without pixels
  background->width = -4;
  // An empty name next to a name a generated default might produce.
  r.backgrounds.Set(0, std::move(background), "");
  r.backgrounds.Set(1, std::make_unique<res::CBackground>(), "background_0");

  auto path = std::make_unique<res::CPath>();
  path->kind = 5;
  path->precision = 99;
  // Reals that only an exact text form can carry unchanged.
  path->points = {{0.1, -1e300, 1.0 / 3}};
  r.paths.Set(0, std::move(path), "p");

  auto script = std::make_unique<res::CScript>();
  // Three raw bytes, including NUL, that must come back byte for byte.
  script->source = std::string("\0\x7F\x9D", 3);
  r.scripts.Set(0, std::move(script), "s");
  // Line ends no .code file could give back, and a mix kept byte for byte.
  auto lf_script = std::make_unique<res::CScript>();
  lf_script->source = "a = 1;\nb = 2;\n";
  r.scripts.Set(1, std::move(lf_script), "lf_only");
  auto mixed_script = std::make_unique<res::CScript>();
  mixed_script->source = "a\rb\r\nc\n";
  r.scripts.Set(2, std::move(mixed_script), "mixed");

  auto font = std::make_unique<res::CFont>();
  font->bitmap_width = 5;
  font->bitmap_height = 0;
  font->glyph_x[0] = -1;
  font->offset[255] = 7;
  r.fonts.Set(0, std::move(font), "f");

  auto time_line = std::make_unique<res::CTimeLine>();
  time_line->moments.resize(3);
  time_line->moments[0].step = 5;
  time_line->moments[0].event.actions.push_back(res::CAction::MakeCodeAction("one"));
  // A timeline with the same step twice must keep both moments in their order.
  time_line->moments[1].step = 5;  // the same step twice
  time_line->moments[1].event.actions.push_back(res::CAction::MakeCodeAction("two"));
  time_line->moments[2].step = -1;
  time_line->moments[2].event.record_version = 12;
  r.time_lines.Set(0, std::move(time_line), "t");

  auto object = std::make_unique<res::CObject>();
  object->sprite = 99;
  object->parent = 0;
  res::CAction odd;
  odd.first_id = 3;
  odd.kind = 42;
  odd.execution_type = 2;
  odd.function_name = "f\xE0";
  odd.code = "multi\nline";
  odd.argument_count = 8;
  odd.kind_count = 3;
  odd.argument_kinds = {5, 0, 15};
  odd.text_count = 8;
  odd.argument_texts = {"a", "", "b\nc", "", "", "", "", "h"};
  odd.applies_to = 1;  // the object named "self"
  odd.not_flag = true;
  odd.may_be_relative = true;
  odd.is_question = true;
  object->events[res::kEventCollision][5].actions.push_back(std::move(odd));
  res::CAction old;
  old.record_version = 439;
  object->events[res::kEventCollision][5].actions.push_back(std::move(old));
  res::CAction empty_code = res::CAction::MakeCodeAction("");
  empty_code.text_count = 0;
  empty_code.argument_texts[0] = "";
  object->events[res::kEventKeyRelease][255].actions.push_back(std::move(empty_code));
  // operator[] alone creates the event, so an event stored with no actions is part of the data.
  object->events[res::kEventStep][2];  // stored, but with no actions
  r.objects.Set(0, std::move(object), "self");
  auto self_named = std::make_unique<res::CObject>();
  self_named->record_version = 400;
  r.objects.Set(1, std::move(self_named), "self");

  auto room = std::make_unique<res::CRoom>();
  room->backgrounds[7].background = 5;
  room->backgrounds[7].horizontal_speed = -3;
  room->views[3].followed_object = 1;
  room->views[3].horizontal_speed = 0;
  // Two instances share id 100001, and one uses object -1.
  room->instances.push_back({1, 2, 77, 100001, "multi\r\nline"});
  room->instances.push_back({0, 0, -1, 100001, "same id"});
  room->tiles.push_back({-1, -2, 0, 1, 2, 3, 4, -50, 9});
  r.rooms.Set(0, std::move(room), "r");
  return game;
}

TEST(Project, OddGameDataSurvivesUnpackAndBuild) {
  // The original is written, loaded and written again, and the build is compared against that
  // second form rather than the original bytes.
  std::vector<uint8_t> original = runner::WriteGameData(OddGame());
  // What the loader makes of it, written back: the records to reproduce.
  std::vector<uint8_t> expected = runner::WriteGameData(Load(original));
  TempFolder folder;
  UnpackGameData(original, folder.path());
  EXPECT_EQ(BuildGameData(folder.path()), expected);
}

// An object's code file using only LF comes back with CR LF. The script, which already mixes CR
// LF, a lone CR and LF, must be kept byte for byte.
TEST(Project, CodeFilesWithLfLineEndsGetCrLf) {
  // Error positions count lines by CR, as the editor's CR LF line ends do.
  TempFolder folder;
  fs::create_directories(folder.path() / "objects");
  fs::create_directories(folder.path() / "scripts");
  fs::create_directories(folder.path() / "rooms");
  Write(folder.path() / "game.json",
            R"({"objects": ["o"], "scripts": ["s"], "rooms": ["r"]})");
  Write(folder.path() / "objects/o.json",
            R"({"events": [{"type": "create", "code": {"file": "o.code"}}]})");
  Write(folder.path() / "objects/o.code", "a = 1;\nb = 2;\n");
  Write(folder.path() / "scripts/s.code", "keep\r\nas\ris\n");
  Write(folder.path() / "rooms/r.json", "{}");
  runner::GameData game = Load(BuildGameData(folder.path()));
  const res::CObject* object = game.resources.objects.Get(0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->events[res::kEventCreate].at(0).actions.at(0).argument_texts[0],
            "a = 1;\r\nb = 2;\r\n");
  EXPECT_EQ(game.resources.scripts.Get(0)->source, "keep\r\nas\ris\n");
}

// A NaN volume, unlike the infinity in OddGame, must still be NaN after an unpack and a build.
TEST(Project, NanRealsStayNan) {
  runner::GameData game = OddGame();
  game.resources.sounds.Get(0)->volume = std::nan("");
  TempFolder folder;
  UnpackGameData(runner::WriteGameData(game), folder.path());
  runner::GameData back = Load(BuildGameData(folder.path()));
  EXPECT_TRUE(std::isnan(back.resources.sounds.Get(0)->volume));
}

TEST(Project, UnpackRefusesDamagedGameData) {
  std::vector<uint8_t> data = runner::WriteGameData(OddGame());
  TempFolder folder;
  // Half the data must make unpack throw StreamError rather than write a partial project.
  std::vector<uint8_t> cut(data.begin(), data.begin() + ptrdiff_t(data.size() / 2));
  EXPECT_THROW(UnpackGameData(cut, folder.path()), runner::StreamError);
  std::vector<uint8_t> bad = data;
  // Flipping one bit of the first byte must be refused as not being a game file.
  bad[0] ^= 1;
  try {
    UnpackGameData(bad, folder.path());
    ADD_FAILURE() << "damaged magic accepted";
  } catch (const runner::StreamError& error) {
    EXPECT_STREQ(error.what(), "Error: Not a valid Vendrel 6 file.");
  }
}

// Each case writes its files into a new folder. The build must throw a ProjectError whose message
// contains the expected text, which names the file and, where there is one, the field path. A
// build that succeeds counts as a failure.
TEST(Project, FaultsNameTheFileAndField) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
  };
  const Case cases[] = {
      {"no game.json", {}, "game.json: the file is missing"},
      {"not JSON", {{"game.json", "{\"rooms\": [}"}}, "game.json: [json.exception.parse_error"},
      {"unknown field",
       {{"game.json", R"({"rooms": ["r"], "objectz": []})"}, {"rooms/r.json", "{}"}},
       "game.json: field 'objectz': unknown field"},
      {"typo in a nested field",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"},
        {"rooms/r.json", "{}"},
        {"objects/o.json", R"({"events": [{"type": "step", "actions": [{"kynd": "code"}]}]})"}},
       "objects/o.json: field 'events[0].actions[0].kynd': unknown field"},
      {"wrong type",
       {{"game.json", R"({"rooms": ["r"]})"}, {"rooms/r.json", R"({"speed": "fast"})"}},
       "rooms/r.json: field 'speed': expected an integer"},
      {"missing reference",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"},
        {"rooms/r.json", "{}"},
        {"objects/o.json", R"({"sprite": "spr_nothing"})"}},
       "objects/o.json: field 'sprite': no sprite is named \"spr_nothing\""},
      {"unknown event type",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"},
        {"rooms/r.json", "{}"},
        {"objects/o.json", R"({"events": [{"type": "stepp"}]})"}},
       "objects/o.json: field 'events[0].type': unknown value \"stepp\""},
      {"collision without its object",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"},
        {"rooms/r.json", "{}"},
        {"objects/o.json", R"({"events": [{"type": "collision", "code": "x = 1;"}]})"}},
       "objects/o.json: field 'events[0].number': a collision event names the other object"},
      {"missing resource file",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"}, {"rooms/r.json", "{}"}},
       "objects/o.json: the file is missing"},
      {"missing code file",
       {{"game.json", R"({"rooms": ["r"]})"},
        {"rooms/r.json", R"({"creation_code": {"file": "r.code"}})"}},
       "rooms/r.json: field 'creation_code': the file rooms/r.code does not exist"},
      {"character outside Windows-1252",
       {{"game.json", R"({"rooms": ["r"], "scripts": ["s"]})"},
        {"rooms/r.json", "{}"},
        {"scripts/s.code", "x = \"\xF0\x9F\x98\x80\";"}},
       "scripts/s.code: character U+1F600 cannot be stored in a game"},
      {"invalid UTF-8",
       {{"game.json", R"({"rooms": ["r"], "scripts": ["s"]})"},
        {"rooms/r.json", "{}"},
        {"scripts/s.code", "x = \"\xE9\";"}},
       "scripts/s.code: invalid UTF-8"},
      {"name that cannot name files",
       {{"game.json", R"({"rooms": ["my room"]})"}},
       "game.json: field 'rooms[0]': \"my room\" cannot name files"},
      {"names equal but for case",
       {{"game.json", R"({"rooms": ["Room", "room"]})"}, {"rooms/Room.json", "{}"}},
       "game.json: field 'rooms[1]': its files would be those of rooms[0]"},
      {"no room",
       {{"game.json", R"({"objects": ["o"]})"}, {"objects/o.json", "{}"}},
       "game.json: field 'room_order': a game needs at least one room"},
      {"damaged PNG",
       {{"game.json", R"({"rooms": ["r"], "backgrounds": ["b"]})"},
        {"rooms/r.json", "{}"},
        {"backgrounds/b.png", "\x89PNG but not really"}},
       "backgrounds/b.png: not a PNG file"},
      {"frames of different sizes",
       {{"game.json", R"({"rooms": ["r"], "sprites": ["s"]})"},
        {"rooms/r.json", "{}"},
        {"sprites/s/0.png", Png(2, 2, platform::PngFormat::Rgba, 0)},
        {"sprites/s/1.png", Png(3, 2, platform::PngFormat::Rgba, 0)}},
       "sprites/s/sprite.json: field 'frames': frame 1 is 3 x 2 but frame 0 is 2 x 2"},
      {"code and actions",
       {{"game.json", R"({"rooms": ["r"], "objects": ["o"]})"},
        {"rooms/r.json", "{}"},
        {"objects/o.json", R"({"events": [{"type": "draw", "code": "a", "actions": []}]})"}},
       "objects/o.json: field 'events[0].code': give either code or actions, not both"},
      {"sprite without its picture",
       {{"game.json", R"({"rooms": ["r"], "sprites": ["s"]})"},
        {"rooms/r.json", "{}"},
        {"sprites/s/sprite.json", R"({"x_origin": 4})"}},
       "sprites/s/0.png: the sprite's picture is missing"},
      {"background without its picture",
       {{"game.json", R"({"rooms": ["r"], "backgrounds": ["b"]})"},
        {"rooms/r.json", "{}"},
        {"backgrounds/b.json", R"({"transparent": true})"}},
       "backgrounds/b.png: the background's picture is missing"},
      {"background with no file at all",
       {{"game.json", R"({"rooms": ["r"], "backgrounds": ["b"]})"}, {"rooms/r.json", "{}"}},
       "backgrounds/b.png: the background's picture is missing"},
      {"integer out of range",
       {{"game.json", R"({"rooms": ["r"], "game_id": 4294967296})"}, {"rooms/r.json", "{}"}},
       "game.json: field 'game_id': integer out of range"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    for (const auto& [path, text] : c.files) Write(folder.path() / path, text);
    try {
      BuildGameData(folder.path());
      ADD_FAILURE() << c.what << ": built without complaint";
    } catch (const ProjectError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

// Every kind of code, each with an error, from a .code file (LF or CR LF
// line ends) or inline in JSON: all are reported, each in its own place,
// with the runner's message.
TEST(Project, CodeErrorsArePlacedInTheirFiles) {
  // Every code location carries an error: the library, a script, an object's code file and inline
  // code, an action argument, a timeline, room creation code and instance creation code. The
  // destroy event's "x = C;" only works because the constant C is declared.
  TempFolder folder;
  const std::pair<std::string, std::string> files[] = {
      {"game.json", R"({"scripts": ["s"], "objects": ["o"], "timelines": ["t"], "rooms": ["r"],
                       "library_code": ["a = ;"], "constants": {"C": "1"}})"},
      {"scripts/s.code", "x = 1;\nx = = 2;\n"},
      {"objects/o.json", R"({"events": [{"type": "create", "code": {"file": "o.create.code"}},
                                       {"type": "step", "code": "y = (1"},
                                       {"type": "draw", "actions": [{"kind": "code", "arguments": ["x = C +"]}]},
                                       {"type": "destroy", "code": "x = C;"}]})"},
      {"objects/o.create.code", "a = 1;\r\nb = 2;\r\nc = ;"},
      {"timelines/t.json", R"({"moments": [{"step": 1, "code": "z = [;"}]})"},
      {"rooms/r.json", R"({"creation_code": "q = 1 +;",
                          "instances": [{"object": "o", "x": 0, "y": 0, "creation_code": "w = unknown_fn();"}]})"},
  };
  for (const auto& [path, text] : files) Write(folder.path() / path, text);
  ReadLog log;
  std::vector<std::string> errors = CheckGameCode(BuildGameData(folder.path()), log);
  // The errors are sorted before comparing, so the test does not depend on the order they are
  // reported in.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "game.json:library_code[0]:1:5: Unexpected symbol in expression.",
                        "objects/o.create.code:3:5: Unexpected symbol in expression.",
                        "objects/o.json:events[1].code:1:6: Symbol ) expected.",
                        "objects/o.json:events[2].actions[0].arguments[0]:1:7: Unexpected symbol in expression.",
                        "rooms/r.json:creation_code:1:8: Unexpected symbol in expression.",
                        "rooms/r.json:instances[0].creation_code:1:5: Unknown function or script: unknown_fn",
                        "scripts/s.code:2:5: Unexpected symbol in expression.",
                        "timelines/t.json:moments[0].code:1:5: Unexpected symbol in expression.",
                    }));
  // Mended, the same project has nothing to report, and every file it
  // holds is used.
  Write(folder.path() / "game.json", R"({"scripts": ["s"], "objects": ["o"], "rooms": ["r"]})");
  Write(folder.path() / "scripts/s.code", "x = 1;\n");
  Write(folder.path() / "objects/o.json", R"({"events": [{"type": "create", "code": {"file": "o.create.code"}}]})");
  Write(folder.path() / "objects/o.create.code", "a = 1;");
  Write(folder.path() / "rooms/r.json", "{}");
  fs::remove(folder.path() / "timelines/t.json");
  ReadLog mended;
  EXPECT_EQ(CheckGameCode(BuildGameData(folder.path()), mended), std::vector<std::string>{});
  // UnusedFiles lists project files the build did not read, using the read log the build filled
  // in.
  EXPECT_EQ(UnusedFiles(folder.path(), mended), std::vector<std::string>{});
  Write(folder.path() / "objects/notes.txt", "n");
  Write(folder.path() / ".git/config", "hidden");
  // The file under .git is not listed.
  EXPECT_EQ(UnusedFiles(folder.path(), mended), std::vector<std::string>{"objects/notes.txt"});
}

// All 256 byte values must go to UTF-8 and back unchanged.
TEST(ProjectText, EveryGameByteSurvivesUtf8) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += char(byte);
  std::string utf8 = Utf8FromGameText(all);
  EXPECT_EQ(GameTextFromUtf8(utf8, "test"), all);
  // A few characters as editors show them.
  EXPECT_EQ(Utf8FromGameText("\x80"), "\xE2\x82\xAC");   // euro sign
  EXPECT_EQ(Utf8FromGameText("\xE9"), "\xC3\xA9");       // e acute
  EXPECT_EQ(GameTextFromUtf8("\xEF\xBB\xBFok", "test"), "ok");  // byte order mark dropped
  EXPECT_THROW(GameTextFromUtf8("\xC0\x80", "test"), ProjectError);  // overlong
  EXPECT_THROW(GameTextFromUtf8("\xE2\x82", "test"), ProjectError);  // cut short
  EXPECT_THROW(GameTextFromUtf8("\xE2\x80\x8B", "test"), ProjectError);  // U+200B
}

// Short lists stay on one line. -0.0 keeps its sign, and infinity is written as the string "inf"
// that Fields::Real reads back.
TEST(ProjectText, JsonKeepsShortListsOnOneLineAndRealsExact) {
  Json json = {{"points", Json::array({Json::array({0.1, -0.0, 1e300}), Json::array({1, 2, 3})})},
               {"nothing", INFINITY},
               {"name", "x"}};
  std::string text = DumpJson(json);
  EXPECT_NE(text.find("[0.1, -0.0, 1e+300]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"nothing\": \"inf\""), std::string::npos) << text;
  Json back = Json::parse(text);
  Fields fields(back, "x.json", ".");
  EXPECT_EQ(fields.Real("nothing", 0), INFINITY);
  EXPECT_EQ(back["points"][0][0].get<double>(), 0.1);
  EXPECT_TRUE(std::signbit(back["points"][0][1].get<double>()));
}

// The decoded bytes must match the formula used by Png, including the zeroed alpha of the first
// RGBA pixel.
TEST(ProjectImages, PngRoundTripsExactly) {
  for (platform::PngFormat format : {platform::PngFormat::Rgba, platform::PngFormat::Gray}) {
    std::string file = Png(5, 3, format, 77);
    platform::PngPixels pixels;
    std::string error;
    ASSERT_TRUE(platform::DecodePng(std::vector<uint8_t>(file.begin(), file.end()), format, pixels,
                                    error))
        << error;
    EXPECT_EQ(pixels.width, 5);
    EXPECT_EQ(pixels.height, 3);
    size_t channels = format == platform::PngFormat::Rgba ? 4 : 1;
    ASSERT_EQ(pixels.bytes.size(), 15 * channels);
    for (size_t i = 0; i < pixels.bytes.size(); ++i) {
      uint8_t expected = uint8_t(77 + i * 37);
      if (channels == 4 && i == 3) expected = 0;
      EXPECT_EQ(pixels.bytes[i], expected) << i;
    }
  }
  platform::PngPixels pixels;
  std::string error;
  // Three arbitrary bytes must fail and leave a message.
  EXPECT_FALSE(platform::DecodePng({1, 2, 3}, platform::PngFormat::Rgba, pixels, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vendrel::vpack

namespace vendrel::vpack {
namespace {

// Standard actions given by function name take question, relative and argument kinds from the
// stored action shapes. Fields written out explicitly override them, as with action_if_dice. The
// action of an unknown function gets one kind 0 and no settable applies_to. The plain variable
// action still gets second_id 611.
TEST(ProjectActions, StandardActionsNeedOnlyTheirFunctionAndArguments) {
  TempFolder project;
  Write(project.path() / "game.json", R"({"objects": ["o"], "rooms": ["r"]})");
  Write(project.path() / "rooms/r.json", "{}");
  Write(project.path() / "objects/o.json", R"({"events": [{"type": "create", "actions": [
    {"function": "action_if_variable", "arguments": ["x", "3", "1"], "not": true},
    {"function": "action_move", "arguments": ["000010000", "2"], "relative": true,
     "applies_to": "o"},
    {"function": "action_message", "arguments": ["Hello"]},
    {"function": "action_if_dice", "arguments": ["2"], "is_question": false,
     "argument_kinds": [1]},
    {"kind": "variable", "arguments": ["score", "1"], "relative": true},
    {"function": "action_of_another_library", "arguments": ["1"]}]}]})");
  const std::vector<uint8_t> built = BuildGameData(project.path());
  runner::GameData game = Load(built);
  const std::vector<res::CAction>& actions =
      game.resources.objects.Get(0)->Event(res::kEventCreate, 0)->actions;
  ASSERT_EQ(actions.size(), 6u);
  // One row per action, in the order the actions were written.
  const struct {
    bool question, may_be_relative, settable;
    std::vector<int32_t> kinds;
  } kExpected[] = {
      {true, false, true, {0, 0, 0}}, {false, true, true, {1, 0}}, {false, false, true, {2}},
      {false, false, true, {1}},      {false, true, true, {0, 0}}, {false, false, false, {0}},
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    const res::CAction& action = actions[i];
    EXPECT_EQ(action.is_question, kExpected[i].question) << i;
    EXPECT_EQ(action.may_be_relative, kExpected[i].may_be_relative) << i;
    EXPECT_EQ(action.applies_to_settable, kExpected[i].settable) << i;
    ASSERT_EQ(action.kind_count, int32_t(kExpected[i].kinds.size())) << i;
    for (size_t k = 0; k < kExpected[i].kinds.size(); ++k)
      EXPECT_EQ(action.argument_kinds[k], kExpected[i].kinds[k]) << i << " " << k;
  }
  EXPECT_EQ(actions[0].execution_type, res::kExecuteFunction);
  EXPECT_TRUE(actions[0].not_flag);
  EXPECT_EQ(actions[1].applies_to, 0);
  EXPECT_TRUE(actions[1].relative);
  EXPECT_EQ(actions[4].second_id, 611);

  // Unpacking writes only what differs from the editor's shape, and the
  // project builds back to the same game data.
  TempFolder unpacked;
  UnpackGameData(built, unpacked.path());
  std::ifstream in(unpacked.path() / "objects/o.json");
  const Json object = Json::parse(in);
  const Json& written = object["events"][0]["actions"];
  // Only "not", which differs from the shape, is written besides kind, function and arguments.
  EXPECT_EQ(written[0], Json::parse(R"({"kind": "normal", "function": "action_if_variable",
                                        "arguments": ["x", "3", "1"], "not": true})"));
  EXPECT_EQ(written[3], Json::parse(R"({"kind": "normal", "is_question": false,
                                        "function": "action_if_dice", "arguments": ["2"],
                                        "argument_kinds": [1]})"));
  EXPECT_EQ(written[4], Json::parse(R"({"kind": "variable", "arguments": ["score", "1"],
                                        "relative": true})"));
  // The trimmed project still builds to exactly the same bytes.
  EXPECT_EQ(BuildGameData(unpacked.path()), built);
}

}  // namespace
}  // namespace vendrel::vpack
