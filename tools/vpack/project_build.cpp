// Building game data from a project folder (see README.md for the format).
// Every field may be left out and takes the value a new resource has in the
// editor, so a hand-written project stays small; every fault names the file
// and the field.
#include <algorithm>
#include <cstring>

#include "platform/png.h"
#include "runner/game_data.h"
#include "tools/vpack/project.h"
#include "tools/vpack/project_format.h"
#include "tools/vpack/project_images.h"

namespace vendrel::vpack {

namespace fs = std::filesystem;
namespace res = vendrel::resources;

namespace {

// Floor for automatic instance ids. Build starts counting from the highest id in use, but never
// from below this value, so the first unnumbered instance in a project with no ids gets 100001.
constexpr int32_t kFirstInstanceId = 100000;
// Floor for automatic tile ids. It works like kFirstInstanceId, so with no tile ids in use the
// first unnumbered tile gets 10000001.
constexpr int32_t kFirstTileId = 10000000;

// FNV-1a, for the identity a project gets when it names none.
uint64_t Hash(std::string_view text, uint64_t seed) {
  // The seed is XORed into the starting value, so the same text hashed with seeds 0 and 1 gives
  // two unrelated values. Build uses this to get a game id and two GUID halves from one folder
  // name.
  uint64_t hash = 1469598103934665603ull ^ seed;
  for (char c : text) {
    hash ^= uint8_t(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Turns one project folder into game data. Build reads game.json, fills kinds_ with the named
// slots of every kind, then calls one Build* method per existing slot to fill game_. Last it gives
// ids to the instances and tiles left without one and serialises game_. A Builder holds the state
// of one build, so each call to BuildGameData makes a new one.
class Builder {
 public:
  explicit Builder(fs::path root) : root_(std::move(root)) {}

  std::vector<uint8_t> Build();

 private:
  // Helpers -------------------------------------------------------------------
  int32_t Reference(Fields& fields, const Json& value, const std::string& field, Kind kind);
  // Shorthand for a reference stored directly under a key. An absent or null key yields -1, as
  // Reference does for null.
  int32_t ReferenceField(Fields& fields, const std::string& key, Kind kind) {
    return Reference(fields, fields.Get(key), key, kind);
  }
  runner::CBitmap32 ReadImageFile(Fields& fields, const std::string& field,
                                  const std::string& name);
  // When required is false, a missing file reads as an empty object. Every field of the resource
  // then takes its default, and that file's fields need not exist.
  Json ReadResourceJson(const fs::path& path, const std::string& shown, bool required);

  void ReadSlots(Fields& game);
  void ReadSettings(Fields& game);
  void ReadInformation(Fields& game);

  void BuildSound(int index, const Slot& slot);
  void BuildSprite(int index, const Slot& slot);
  void BuildBackground(int index, const Slot& slot);
  void BuildPath(int index, const Slot& slot);
  void BuildScript(int index, const Slot& slot);
  void BuildFont(int index, const Slot& slot);
  void BuildTimeLine(int index, const Slot& slot);
  void BuildObject(int index, const Slot& slot);
  void BuildRoom(int index, const Slot& slot);

  // Reads "version" and "code" or "actions" of an event or moment; the
  // caller reads the keys that place it (type and number, or step).
  void ReadEventBody(Fields& fields, res::CEvent& event);
  res::CAction ReadAction(Fields& fields, const Json& value, const std::string& field);

  // Project folder. Game-level files such as game.json, info.rtf and the settings images are
  // resolved against it, and each resource kind reads from its own subfolder.
  fs::path root_;
  // One entry per Kind, filled by ReadSlots before any resource is built. Reference resolves names
  // through it, so a name can point at a resource of a kind that has not been built yet.
  std::array<KindSlots, kKindCount> kinds_;
  // Everything the build produces. It starts with the editor's defaults, which the readers pass
  // back as the default of each field.
  runner::GameData game_;
  // Placed instances and tiles whose ids the project leaves to us.
  std::vector<res::RPlacedInstance*> unnumbered_instances_;
  std::vector<res::RTile*> unnumbered_tiles_;
};

// Resolves a project reference. Null gives -1 (no resource). A string is looked up by exact name
// in the kind's first_index map, and an unknown name fails with the field named. Any other value
// must be an integer and is used as the index directly, without checking that the slot exists.
int32_t Builder::Reference(Fields& fields, const Json& value, const std::string& field,
                           Kind kind) {
  if (value.is_null()) return -1;
  if (value.is_string()) {
    std::string name = fields.AsString(value, field);
    const KindSlots& slots = kinds_[size_t(kind)];
    auto found = slots.first_index.find(name);
    if (found == slots.first_index.end())
      fields.Fail(field, std::string("no ") + Info(kind).singular + " is named \"" +
                             value.get<std::string>() + "\"");
    return found->second;
  }
  return fields.AsInt(value, field);
}

// Missing files are checked here, before ReadJsonFile, so the error names the file instead of
// failing on the read.
Json Builder::ReadResourceJson(const fs::path& path, const std::string& shown, bool required) {
  if (!fs::is_regular_file(path)) {
    if (required) throw ProjectError(shown + ": the file is missing");
    return Json::object();
  }
  return ReadJsonFile(path, shown);
}

// The image path is resolved against the folder of the Fields. The shown name is built from the
// JSON file's own folder so that messages read like "sprites/hero/0.png". The PNG is decoded to
// RGBA, and a decoding failure throws with the decoder's message.
runner::CBitmap32 Builder::ReadImageFile(Fields& fields, const std::string& field,
                                         const std::string& name) {
  fs::path path = fields.folder() / name;
  std::string shown = (fs::path(fields.file()).parent_path() / name).generic_string();
  if (!fs::is_regular_file(path)) fields.Fail(field, "the file " + shown + " does not exist");
  platform::PngPixels pixels;
  std::string error;
  if (!platform::DecodePng(ReadFileBytes(path, shown), platform::PngFormat::Rgba, pixels, error))
    throw ProjectError(shown + ": " + error);
  return BitmapFromRgba(pixels);
}

// game.json -------------------------------------------------------------------

void Builder::ReadSlots(Fields& game) {
  // One pass per kind in kKinds. Each game.json key, for example "sprites", lists that kind's
  // slots in index order.
  for (const KindInfo& info : kKinds) {
    const Json& list = game.Get(info.key);
    KindSlots& kind = kinds_[size_t(info.kind)];
    // An absent or null key leaves the kind with no slots.
    if (list.is_null()) continue;
    if (!list.is_array()) game.Fail(info.key, "expected a list of names (null for an empty slot)");
    // Maps each case-folded stem to the field that first used it, so a clash can name both
    // entries.
    std::map<std::string, std::string> stems;  // folded stem -> slot field
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      std::string field = std::string(info.key) + "[" + std::to_string(i) + "]";
      Slot slot;
      // A null entry still takes an index, so later entries keep their positions: in ["a", null,
      // "b"], "b" is slot 2.
      if (entry.is_null()) {
        kind.slots.push_back(slot);
        continue;
      }
      std::string utf8_name;
      if (entry.is_object()) {
        Fields entry_fields = game.Nested(entry, field);
        const Json& name = entry_fields.Get("name");
        if (!name.is_string()) entry_fields.Fail("name", "expected a string");
        utf8_name = name.get<std::string>();
        // The object form separates the display name from the file stem. With no "file" key, the
        // name doubles as the stem, and a "file" that is not a string fails.
        slot.stem = entry_fields.Get("file").is_null()
                        ? utf8_name
                        : entry_fields.Get("file").is_string()
                              ? entry_fields.Get("file").get<std::string>()
                              : (entry_fields.Fail("file", "expected a string"), std::string());
        entry_fields.Finish();
      } else if (entry.is_string()) {
        utf8_name = entry.get<std::string>();
        slot.stem = utf8_name;
      } else {
        game.Fail(field, "expected a name, null or {\"name\": ..., \"file\": ...}");
      }
      slot.exists = true;
      // The name is converted from the project's UTF-8 into game text. The error context names the
      // file and the slot field.
      slot.name = GameTextFromUtf8(utf8_name, game.file() + ": field '" + field + "'");
      // The stem becomes part of file and folder names, so it is limited to letters, digits, '_'
      // and '-'. A name such as "Big Boss" must therefore use the object form with a separate
      // "file".
      if (!IsValidStem(slot.stem))
        game.Fail(field, "\"" + slot.stem +
                             "\" cannot name files (letters, digits, '_' and '-' only); give "
                             "{\"name\": ..., \"file\": ...}");
      // File names must differ in more than case. "Player" and "player" would name the same files,
      // so the second one fails and the message names the first.
      auto [previous, inserted] = stems.emplace(FoldCase(slot.stem), field);
      if (!inserted)
        game.Fail(field, "its files would be those of " + previous->second +
                             " (file names must differ in more than case)");
      kind.slots.push_back(slot);
    }
    // Builds the name lookup that Reference uses. It runs only after all of this kind's slots are
    // pushed.
    kind.Index();
  }
}

// Settings are read table by table. Each row pairs a JSON key with a member pointer into
// GameSettings, and the member's current value serves as the default.
void Builder::ReadSettings(Fields& game) {
  resources::GameSettings& settings = game_.settings;
  const Json& value = game.Get("settings");
  if (!value.is_null()) {
    Fields fields = game.Nested(value, "settings");
    // Each table row reads one setting. An integer row marked as a color goes through Color rather
    // than Int.
    for (const BoolSetting& row : BoolSettings())
      settings.*row.field = fields.Bool(row.name, settings.*row.field);
    for (const IntSetting& row : IntSettings())
      settings.*row.field = row.color ? fields.Color(row.name, settings.*row.field)
                                      : fields.Int(row.name, settings.*row.field);
    // Image settings name a file relative to the project root. A PNG is decoded and re-encoded as
    // BMP bytes, and a .bmp is stored byte for byte.
    for (const ImageSetting& row : ImageSettings()) {
      const Json& file = fields.Get(row.name);
      if (file.is_null()) continue;
      if (!file.is_string()) fields.Fail(row.name, "expected a .bmp or .png file name");
      std::string name = file.get<std::string>();
      fs::path path = root_ / name;
      if (!fs::is_regular_file(path)) fields.Fail(row.name, "the file " + name + " does not exist");
      std::vector<uint8_t> bytes = ReadFileBytes(path, name);
      // The extension is case-folded, so "Logo.PNG" is decoded as a PNG. Any extension other than
      // .png or .bmp fails after the file has been read.
      std::string extension = FoldCase(path.extension().string());
      if (extension == ".png") {
        platform::PngPixels pixels;
        std::string error;
        if (!platform::DecodePng(bytes, platform::PngFormat::Rgba, pixels, error))
          throw ProjectError(name + ": " + error);
        bytes = BmpFromRgba(pixels);
      } else if (extension != ".bmp") {
        fields.Fail(row.name, "expected a .bmp or .png file name");
      }
      settings.*row.field = std::move(bytes);
    }
    fields.Finish();
  }
  // Checked after all settings are read, so the images may come from defaults or from files.
  // Either one alone with show_progress_bar false is an error.
  if (!settings.ShowProgressBar &&
      (!settings.ProgressBackImage.empty() || !settings.ProgressFrontImage.empty()))
    game.Fail("settings",
              "the progress bar images are only stored while show_progress_bar is true");

  // Constants may be given as an object or as a list of pairs. Both forms append to
  // settings.Constants, and both the name and the value must be strings.
  const Json& constants = game.Get("constants");
  auto add = [&](const Json& name, const Json& text, const std::string& field) {
    settings.Constants.push_back({game.AsString(name, field), game.AsString(text, field)});
  };
  if (constants.is_object()) {
    for (auto it = constants.begin(); it != constants.end(); ++it)
      add(Json(it.key()), it.value(), "constants." + it.key());
  } else if (constants.is_array()) {
    // The list form takes the constants in the order they are written. Each entry must be exactly
    // [name, value]; [a, b, c] fails.
    for (size_t i = 0; i < constants.size(); ++i) {
      std::string field = "constants[" + std::to_string(i) + "]";
      const Json& pair = constants[i];
      if (!pair.is_array() || pair.size() != 2) game.Fail(field, "expected [name, value]");
      add(pair[0], pair[1], field);
    }
  } else if (!constants.is_null()) {
    game.Fail("constants", "expected {\"NAME\": \"value\", ...} or a list of [name, value]");
  }
}

// Fills the game information window settings, with the current values as defaults. It then
// attaches info.rtf from the project root if that file exists.
void Builder::ReadInformation(Fields& game) {
  res::GameInformation& info = game_.resources.information;
  const Json& value = game.Get("information");
  if (!value.is_null()) {
    Fields fields = game.Nested(value, "information");
    info.background_color = fields.Color("background_color", info.background_color);
    info.in_game_window = fields.Bool("in_game_window", info.in_game_window);
    info.caption = fields.String("caption", info.caption);
    info.left = fields.Int("left", info.left);
    info.top = fields.Int("top", info.top);
    info.width = fields.Int("width", info.width);
    info.height = fields.Int("height", info.height);
    info.border = fields.Bool("border", info.border);
    info.sizeable = fields.Bool("sizeable", info.sizeable);
    info.stay_on_top = fields.Bool("stay_on_top", info.stay_on_top);
    info.modal = fields.Bool("modal", info.modal);
    fields.Finish();
  }
  // The rich text is kept as it is: RTF carries its own encoding.
  if (fs::is_regular_file(root_ / "info.rtf"))
    info.text = ReadFileBytes(root_ / "info.rtf", "info.rtf");
}

// Resources ---------------------------------------------------------------------

void Builder::BuildSound(int index, const Slot& slot) {
  // Sounds are described by sounds/STEM.json, which must exist. The audio itself is a separate
  // file in the same folder.
  std::string shown = "sounds/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  Fields fields(json, shown, root_ / "sounds");
  auto sound = std::make_unique<res::CSound>();
  // An absent kind is read as 0 through EnumValue, so it goes through the same name and number
  // checks as a given one.
  sound->kind = EnumValue(fields, fields.Get("kind").is_null() ? Json(0) : fields.Get("kind"),
                          "kind", kSoundKindNames);
  std::string data_name;
  // There are three cases. A string names the file. "data": null, given explicitly, means a sound
  // without data. A missing key searches the folder for the file.
  const Json& data = fields.Get("data");
  if (data.is_string()) {
    data_name = data.get<std::string>();
  } else if (!data.is_null()) {
    fields.Fail("data", "expected the sound file's name or null");
  } else if (!fields.Has("data")) {
    // Left out: the one file beside the JSON that carries the same stem.
    for (const auto& entry : fs::directory_iterator(root_ / "sounds")) {
      if (!entry.is_regular_file() || entry.path().stem() != slot.stem ||
          entry.path().extension() == ".json")
        continue;
      if (!data_name.empty())
        fields.Fail("data", "both " + data_name + " and " + entry.path().filename().string() +
                                " could be the sound; name one");
      data_name = entry.path().filename().string();
    }
  }
  // With no data file, file_type and file_name default to empty text.
  std::string default_type;
  if (!data_name.empty()) {
    fs::path path = root_ / "sounds" / data_name;
    std::string data_shown = "sounds/" + data_name;
    if (!fs::is_regular_file(path)) fields.Fail("data", "the file " + data_shown + " does not exist");
    sound->data = ReadFileBytes(path, data_shown);
    // The default file type is the data file's extension, dot included: "boom.wav" gives ".wav".
    default_type = GameTextFromUtf8(fs::path(data_name).extension().string(), shown);
  }
  sound->file_type = fields.String("file_type", default_type);
  sound->file_name = fields.String(
      "file_name", data_name.empty() ? "" : GameTextFromUtf8(data_name, shown));
  sound->effects = fields.Int("effects", sound->effects);
  sound->volume = fields.Real("volume", sound->volume);
  sound->pan = fields.Real("pan", sound->pan);
  sound->preload = fields.Bool("preload", sound->preload);
  fields.Finish();
  game_.resources.sounds.Set(index, std::move(sound), slot.name);
}

// Sprites live in sprites/STEM/. The folder must exist, sprite.json is optional, and the frames
// are PNG files inside the folder.
void Builder::BuildSprite(int index, const Slot& slot) {
  std::string folder_shown = "sprites/" + slot.stem;
  fs::path folder = root_ / "sprites" / slot.stem;
  if (!fs::is_directory(folder)) throw ProjectError(folder_shown + "/: the folder is missing");
  std::string shown = folder_shown + "/sprite.json";
  Json json = ReadResourceJson(folder / "sprite.json", shown, false);
  Fields fields(json, shown, folder);
  auto sprite = std::make_unique<res::CSprite>();

  // With no "frames" key, 0.png must exist. Frames are then read as 0.png, 1.png and so on up to
  // the first gap: with 0, 1 and 3 present, only 0 and 1 become frames.
  const Json& frames = fields.Get("frames");
  if (frames.is_null()) {
    // A sprite without pictures says so ("frames": []); a missing 0.png is
    // far more often a file put in the wrong place.
    if (!fs::is_regular_file(folder / "0.png"))
      throw ProjectError(folder_shown + "/0.png: the sprite's picture is missing (a sprite "
                         "without pictures has \"frames\": [] in its sprite.json)");
    // The loop stops at the first missing number, so a later file past a gap is never read.
    for (int i = 0; fs::is_regular_file(folder / (std::to_string(i) + ".png")); ++i)
      sprite->frames.push_back(ReadImageFile(fields, "frames", std::to_string(i) + ".png"));
  } else if (frames.is_array()) {
    for (size_t i = 0; i < frames.size(); ++i) {
      std::string field = "frames[" + std::to_string(i) + "]";
      if (frames[i].is_null())
        sprite->frames.emplace_back();  // a frame stored without an image
      else if (frames[i].is_string())
        sprite->frames.push_back(ReadImageFile(fields, field, frames[i].get<std::string>()));
      else
        fields.Fail(field, "expected a PNG file name or null");
    }
  } else {
    fields.Fail("frames", "expected a list of PNG file names");
  }
  // The size defaults to that of the first frame with an image, or to 1 x 1 when no frame has one,
  // for example "frames": [] or only nulls.
  int32_t width = 1, height = 1;
  for (const runner::CBitmap32& frame : sprite->frames)
    if (!frame.Empty()) {
      width = frame.width;
      height = frame.height;
      break;
    }
  // Frame sizes are checked only when the project gives neither width nor height. Explicit sizes
  // are taken as they are.
  bool sized = fields.Has("width") || fields.Has("height");
  sprite->width = fields.Int("width", width);
  sprite->height = fields.Int("height", height);
  // Every frame that has an image must match the default size. Frames without an image are
  // skipped.
  if (!sized)
    for (size_t i = 0; i < sprite->frames.size(); ++i) {
      const runner::CBitmap32& frame = sprite->frames[i];
      if (!frame.Empty() && (frame.width != width || frame.height != height))
        fields.Fail("frames", "frame " + std::to_string(i) + " is " + std::to_string(frame.width) +
                                  " x " + std::to_string(frame.height) + " but frame 0 is " +
                                  std::to_string(width) + " x " + std::to_string(height) +
                                  " (every frame has the sprite's size)");
    }
  sprite->x_origin = fields.Int("x_origin", 0);
  sprite->y_origin = fields.Int("y_origin", 0);
  sprite->transparent = fields.Bool("transparent", sprite->transparent);
  sprite->smooth = fields.Bool("smooth", sprite->smooth);
  sprite->preload = fields.Bool("preload", sprite->preload);
  sprite->precise = fields.Bool("precise", sprite->precise);
  // A missing bbox_mode means automatic. A given one is resolved through EnumValue against its
  // table of names.
  const Json& mode = fields.Get("bbox_mode");
  sprite->bbox_mode =
      mode.is_null() ? res::kBoundingBoxAutomatic
                     : EnumValue(fields, mode, "bbox_mode", kBoundingBoxModeNames);
  const Json& box = fields.Get("bbox");
  // With no "bbox", the box is computed from the finished sprite. This runs after frames, size and
  // flags are set, so it sees their final values.
  if (box.is_null()) {
    std::array<int32_t, 4> computed = DefaultBoundingBox(*sprite);
    sprite->bbox_left = computed[0];
    sprite->bbox_top = computed[1];
    sprite->bbox_right = computed[2];
    sprite->bbox_bottom = computed[3];
  } else {
    // An explicit box is exactly four integers in the order [left, top, right, bottom].
    if (!box.is_array() || box.size() != 4) fields.Fail("bbox", "expected [left, top, right, bottom]");
    sprite->bbox_left = fields.AsInt(box[0], "bbox[0]");
    sprite->bbox_top = fields.AsInt(box[1], "bbox[1]");
    sprite->bbox_right = fields.AsInt(box[2], "bbox[2]");
    sprite->bbox_bottom = fields.AsInt(box[3], "bbox[3]");
  }
  fields.Finish();
  game_.resources.sprites.Set(index, std::move(sprite), slot.name);
}

// Backgrounds are described by an optional backgrounds/STEM.json. The picture defaults to
// backgrounds/STEM.png.
void Builder::BuildBackground(int index, const Slot& slot) {
  std::string shown = "backgrounds/" + slot.stem + ".json";
  fs::path folder = root_ / "backgrounds";
  // Checked before the JSON is read, so the missing-picture error can be thrown before any field
  // is parsed.
  bool has_png = fs::is_regular_file(folder / (slot.stem + ".png"));
  Json json = ReadResourceJson(root_ / shown, shown, false);
  Fields fields(json, shown, folder);
  // A background without a picture says so ("image": null).
  if (!has_png && !fields.Has("image") && !fields.Has("has_image"))
    throw ProjectError("backgrounds/" + slot.stem + ".png: the background's picture is missing "
                       "(a background without one has \"image\": null in " + shown + ")");
  auto background = std::make_unique<res::CBackground>();
  const Json& image = fields.Get("image");
  std::optional<runner::CBitmap32> bitmap;
  if (image.is_string())
    bitmap = ReadImageFile(fields, "image", image.get<std::string>());
  else if (!image.is_null())
    fields.Fail("image", "expected a PNG file name or null");
  else if (!fields.Has("image") && has_png)
    bitmap = ReadImageFile(fields, "image", slot.stem + ".png");
  // has_image defaults to whether a picture was read. If it is true without a picture, an empty
  // bitmap is stored. If it is false while a picture was read, that contradiction fails.
  if (fields.Bool("has_image", bitmap.has_value()))
    background->image = bitmap ? std::move(*bitmap) : runner::CBitmap32();
  else if (bitmap)
    fields.Fail("has_image", "false, but an image is given");
  // Without an image, width and height default to 0 rather than 1.
  int32_t width = background->image ? background->image->width : 0;
  int32_t height = background->image ? background->image->height : 0;
  background->width = fields.Int("width", width);
  background->height = fields.Int("height", height);
  background->transparent = fields.Bool("transparent", background->transparent);
  background->smooth = fields.Bool("smooth", background->smooth);
  background->preload = fields.Bool("preload", background->preload);
  fields.Finish();
  game_.resources.backgrounds.Set(index, std::move(background), slot.name);
}

// Paths are described by paths/STEM.json, which must exist. The points are read into a list, and
// the path's derived data is recomputed from them.
void Builder::BuildPath(int index, const Slot& slot) {
  std::string shown = "paths/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  Fields fields(json, shown, root_ / "paths");
  auto path = std::make_unique<res::CPath>();
  const Json& kind = fields.Get("kind");
  // A missing kind is 0, and a given one goes through EnumValue.
  path->kind = kind.is_null() ? 0 : EnumValue(fields, kind, "kind", kPathKindNames);
  path->closed = fields.Bool("closed", path->closed);
  path->precision = fields.Int("precision", path->precision);
  const Json& points = fields.Get("points");
  if (!points.is_null() && !points.is_array()) fields.Fail("points", "expected a list of points");
  for (size_t i = 0; i < points.size() && points.is_array(); ++i) {
    std::string field = "points[" + std::to_string(i) + "]";
    const Json& point = points[i];
    res::RPathPoint read;
    // Short form: [x, y] keeps the default speed of RPathPoint, and [x, y, speed] sets it. A list
    // of any other length fails.
    if (point.is_array() && (point.size() == 2 || point.size() == 3)) {
      read.x = fields.AsReal(point[0], field + "[0]");
      read.y = fields.AsReal(point[1], field + "[1]");
      if (point.size() == 3) read.speed = fields.AsReal(point[2], field + "[2]");
    } else if (point.is_object()) {
      Fields point_fields = fields.Nested(point, field);
      read.x = point_fields.Real("x", 0);
      read.y = point_fields.Real("y", 0);
      // In the object form every key is optional: x and y default to 0 and speed to 100.
      read.speed = point_fields.Real("speed", 100);
      point_fields.Finish();
    } else {
      fields.Fail(field, "expected [x, y], [x, y, speed] or {\"x\": .., \"y\": .., \"speed\": ..}");
    }
    path->points.push_back(read);
  }
  // Runs after every point and the kind, closed and precision settings are in place, so the
  // recomputation sees the final path.
  path->Recompute();
  fields.Finish();
  game_.resources.paths.Set(index, std::move(path), slot.name);
}

// A script is read from scripts/STEM.code. scripts/STEM.json is used only when no .code file
// exists, and one of the two must exist.
void Builder::BuildScript(int index, const Slot& slot) {
  std::string shown = "scripts/" + slot.stem + ".code";
  fs::path file = root_ / shown;
  auto script = std::make_unique<res::CScript>();
  // scripts/NAME.json {"source": TEXT} holds code that no .code file can.
  std::string json_shown = "scripts/" + slot.stem + ".json";
  // The .code file wins when both exist, and the JSON is then not read at all.
  if (!fs::is_regular_file(file) && fs::is_regular_file(root_ / json_shown)) {
    Json json = ReadResourceJson(root_ / json_shown, json_shown, true);
    Fields fields(json, json_shown, root_ / "scripts");
    script->source = fields.Text("source", "");
    fields.Finish();
    game_.resources.scripts.Set(index, std::move(script), slot.name);
    return;
  }
  // Reached only when neither file exists or the .code file exists. The error names the .code
  // file.
  if (!fs::is_regular_file(file)) throw ProjectError(shown + ": the file is missing");
  std::vector<uint8_t> bytes = ReadFileBytes(file, shown);
  script->source = GameCodeFromFile(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), shown);
  // When a read log is active, the script text is recorded against its file name.
  if (ReadLog* log = ReadLog::Active()) log->AddText(script->source, {shown, shown});
  game_.resources.scripts.Set(index, std::move(script), slot.name);
}

// Fonts are described by fonts/STEM.json, which must exist. An optional grayscale PNG holds the
// glyph bitmap, and a per-character table gives each glyph's metrics.
void Builder::BuildFont(int index, const Slot& slot) {
  std::string shown = "fonts/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  fs::path folder = root_ / "fonts";
  Fields fields(json, shown, folder);
  auto font = std::make_unique<res::CFont>();
  font->font_name = fields.String("name", font->font_name);
  font->size = fields.Int("size", font->size);
  font->bold = fields.Bool("bold", font->bold);
  font->italic = fields.Bool("italic", font->italic);
  font->first = fields.Int("first", font->first);
  font->last = fields.Int("last", font->last);
  const Json& glyphs = fields.Get("glyphs");
  if (glyphs.is_object()) {
    for (auto it = glyphs.begin(); it != glyphs.end(); ++it) {
      std::string field = "glyphs." + it.key();
      char* end = nullptr;
      // Keys are decimal character codes: "65" gives code 65. The whole key must be digits, so
      // "6a" fails because end stops at 'a'.
      long code = std::strtol(it.key().c_str(), &end, 10);
      if (it.key().empty() || *end != '\0' || code < 0 || code > 255)
        fields.Fail(field, "glyphs are keyed by character code, 0 to 255");
      const Json& row = it.value();
      if (!row.is_array() || row.size() != 6)
        fields.Fail(field, "expected [x, y, width, height, advance, offset]");
      // The code is checked to be between 0 and 255 above, so it is a valid index into the glyph
      // arrays.
      size_t c = size_t(code);
      font->glyph_x[c] = fields.AsInt(row[0], field + "[0]");
      font->glyph_y[c] = fields.AsInt(row[1], field + "[1]");
      font->cell_width[c] = fields.AsInt(row[2], field + "[2]");
      font->cell_height[c] = fields.AsInt(row[3], field + "[3]");
      font->advance[c] = fields.AsInt(row[4], field + "[4]");
      font->offset[c] = fields.AsInt(row[5], field + "[5]");
    }
  } else if (!glyphs.is_null()) {
    fields.Fail("glyphs", "expected {\"CODE\": [x, y, width, height, advance, offset], ...}");
  }
  const Json& bitmap = fields.Get("bitmap");
  std::string bitmap_name;
  if (bitmap.is_string())
    bitmap_name = bitmap.get<std::string>();
  else if (!bitmap.is_null())
    fields.Fail("bitmap", "expected a PNG file name or null");
  else if (!fields.Has("bitmap") && fs::is_regular_file(folder / (slot.stem + ".png")))
    bitmap_name = slot.stem + ".png";
  // Without a bitmap, the bitmap size defaults to 0 x 0.
  int32_t width = 0, height = 0;
  if (!bitmap_name.empty()) {
    std::string bitmap_shown = "fonts/" + bitmap_name;
    if (!fs::is_regular_file(folder / bitmap_name))
      fields.Fail("bitmap", "the file " + bitmap_shown + " does not exist");
    platform::PngPixels pixels;
    std::string error;
    if (!platform::DecodePng(ReadFileBytes(folder / bitmap_name, bitmap_shown),
                             platform::PngFormat::Gray, pixels, error))
      throw ProjectError(bitmap_shown + ": " + error);
    width = pixels.width;
    height = pixels.height;
    font->glyph_bitmap = std::move(pixels.bytes);
  }
  // An explicit bitmap size must equal the decoded PNG's size. A 256 x 128 PNG with bitmap_width
  // 200 fails.
  font->bitmap_width = fields.Int("bitmap_width", width);
  font->bitmap_height = fields.Int("bitmap_height", height);
  if (!bitmap_name.empty() && (font->bitmap_width != width || font->bitmap_height != height))
    fields.Fail("bitmap_width", "the glyph bitmap is " + std::to_string(width) + " x " +
                                    std::to_string(height));
  // Without a bitmap, a size is allowed only if one of the dimensions is 0 or less.
  if (bitmap_name.empty() && font->bitmap_width > 0 && font->bitmap_height > 0)
    fields.Fail("bitmap", "a font of bitmap_width and bitmap_height above 0 needs its bitmap");
  fields.Finish();
  game_.resources.fonts.Set(index, std::move(font), slot.name);
}

// Reads one action object. A record of another version keeps only its version number. Otherwise
// the action starts from the defaults for its kind and function, and each given key overrides one
// field.
res::CAction Builder::ReadAction(Fields& parent, const Json& value, const std::string& field) {
  Fields fields = parent.Nested(value, field);
  const Json& version = fields.Get("version");
  // With no "version", the current record version is assumed.
  if (!version.is_null() && fields.AsInt(version, "version") != res::CAction::kRecordVersion) {
    // A record of another version holds nothing more.
    res::CAction action;
    action.record_version = fields.AsInt(version, "version");
    fields.Finish();
    return action;
  }
  const Json& kind_value = fields.Get("kind");
  int32_t kind = kind_value.is_null() ? res::kActionNormal
                                      : EnumValue(fields, kind_value, "kind", kActionKindNames);
  const std::string function_name = fields.String("function", "");
  // The action starts as the default for its kind and function, and the fields below overwrite it.
  res::CAction action = DefaultAction(kind, function_name);
  // A second copy that stays unchanged. It supplies the default counts and argument kinds after
  // the arguments may have replaced the ones in action.
  const res::CAction defaults = DefaultAction(kind, function_name);
  action.first_id = fields.Int("first_id", action.first_id);
  action.second_id = fields.Int("second_id", action.second_id);
  action.may_be_relative = fields.Bool("may_be_relative", action.may_be_relative);
  action.is_question = fields.Bool("is_question", action.is_question);
  action.applies_to_settable = fields.Bool("applies_to_settable", action.applies_to_settable);
  const Json& execution = fields.Get("execution");
  if (!execution.is_null())
    action.execution_type = EnumValue(fields, execution, "execution", kExecutionNames);
  action.code = fields.Text("code", action.code);

  const Json& arguments = fields.Get("arguments");
  if (!arguments.is_null()) {
    // The list may hold at most kMaxArguments texts.
    if (!arguments.is_array() || arguments.size() > size_t(res::CAction::kMaxArguments))
      fields.Fail("arguments", "expected a list of at most 8 texts");
    action.text_count = int32_t(arguments.size());
    // Cleared first, so slots past the given list hold no text left over from the default action.
    action.argument_texts = {};
    for (size_t i = 0; i < arguments.size(); ++i)
      action.argument_texts[i] = fields.AsText(arguments[i], "arguments[" + std::to_string(i) + "]");
  }
  // listed is the number of arguments: the given list's length, or the default text_count. With
  // "arguments": ["1", "2"], listed is 2, so argument_count and kind_count default to 2.
  int32_t listed = arguments.is_null() ? defaults.text_count : int32_t(arguments.size());
  action.argument_count = fields.Int("argument_count",
                                     arguments.is_null() ? defaults.argument_count : listed);
  const Json& kinds = fields.Get("argument_kinds");
  // With no explicit kinds, kind_count follows listed, and the kinds come from the unchanged
  // defaults.
  if (kinds.is_null()) {
    action.kind_count = listed;
    action.argument_kinds = DefaultArgumentKinds(defaults, listed);
  } else {
    if (!kinds.is_array() || kinds.size() > size_t(res::CAction::kMaxArguments))
      fields.Fail("argument_kinds", "expected a list of at most 8 integers");
    action.kind_count = int32_t(kinds.size());
    action.argument_kinds = {};
    for (size_t i = 0; i < kinds.size(); ++i)
      action.argument_kinds[i] = fields.AsInt(kinds[i], "argument_kinds[" + std::to_string(i) + "]");
  }
  // "self" and "other" map to -1 and -2. Any other value is an object reference, a name or an
  // index. If applies_to is absent, the default action's value stays.
  const Json& applies_to = fields.Get("applies_to");
  if (applies_to == "self")
    action.applies_to = -1;
  else if (applies_to == "other")
    action.applies_to = -2;
  else if (!applies_to.is_null())
    action.applies_to = Reference(fields, applies_to, "applies_to", Kind::Objects);
  action.relative = fields.Bool("relative", action.relative);
  action.not_flag = fields.Bool("not", action.not_flag);
  fields.Finish();
  return action;
}

// Reads the body of an event or moment. A given version replaces the event's record version, and
// the current version must hold either one code action or a list of actions.
void Builder::ReadEventBody(Fields& fields, res::CEvent& event) {
  const Json& version = fields.Get("version");
  if (!version.is_null()) event.record_version = fields.AsInt(version, "version");
  const Json& code = fields.Get("code");
  const Json& actions = fields.Get("actions");
  // code and actions are alternatives: giving both fails before anything is read.
  if (!code.is_null() && !actions.is_null())
    fields.Fail("code", "give either code or actions, not both");
  // An event of another version may carry no body at all.
  if (event.record_version != res::CEvent::kRecordVersion) {
    if (!code.is_null() || !actions.is_null())
      fields.Fail("version", "an event of another version holds no actions");
  } else if (!code.is_null()) {
    // A "code" text becomes a single code action.
    event.actions.push_back(res::CAction::MakeCodeAction(fields.AsText(code, "code")));
  } else if (actions.is_array()) {
    for (size_t i = 0; i < actions.size(); ++i)
      event.actions.push_back(ReadAction(fields, actions[i], "actions[" + std::to_string(i) + "]"));
  } else if (!actions.is_null()) {
    fields.Fail("actions", "expected a list of actions");
  }
}

// Timelines are described by timelines/STEM.json, which must exist. Each moment is read in list
// order.
void Builder::BuildTimeLine(int index, const Slot& slot) {
  std::string shown = "timelines/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  Fields fields(json, shown, root_ / "timelines");
  auto time_line = std::make_unique<res::CTimeLine>();
  const Json& moments = fields.Get("moments");
  if (!moments.is_null() && !moments.is_array()) fields.Fail("moments", "expected a list of moments");
  for (size_t i = 0; moments.is_array() && i < moments.size(); ++i) {
    std::string field = "moments[" + std::to_string(i) + "]";
    Fields moment_fields = fields.Nested(moments[i], field);
    res::RMoment moment;
    // A moment with no step is at step 0.
    moment.step = moment_fields.Int("step", 0);
    ReadEventBody(moment_fields, moment.event);
    moment_fields.Finish();
    time_line->moments.push_back(std::move(moment));
  }
  fields.Finish();
  game_.resources.time_lines.Set(index, std::move(time_line), slot.name);
}

// Objects are described by objects/STEM.json, which must exist. Its events are stored per type,
// and within a type they are keyed by event number.
void Builder::BuildObject(int index, const Slot& slot) {
  std::string shown = "objects/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  Fields fields(json, shown, root_ / "objects");
  auto object = std::make_unique<res::CObject>();
  // Only the two known record versions are accepted.
  object->record_version = fields.Int("version", object->record_version);
  if (object->record_version != res::CObject::kRecordVersion &&
      object->record_version != res::CObject::kRecordVersionOld)
    fields.Fail("version", "an object record is version 400 or 430");
  // Sprite, parent and mask are references. A name or an index works, and an absent key gives -1.
  object->sprite = ReferenceField(fields, "sprite", Kind::Sprites);
  object->solid = fields.Bool("solid", object->solid);
  object->visible = fields.Bool("visible", object->visible);
  object->depth = fields.Int("depth", object->depth);
  object->persistent = fields.Bool("persistent", object->persistent);
  object->parent = ReferenceField(fields, "parent", Kind::Objects);
  object->mask = ReferenceField(fields, "mask", Kind::Sprites);
  const Json& events = fields.Get("events");
  if (!events.is_null() && !events.is_array()) fields.Fail("events", "expected a list of events");
  for (size_t i = 0; events.is_array() && i < events.size(); ++i) {
    std::string field = "events[" + std::to_string(i) + "]";
    Fields event_fields = fields.Nested(events[i], field);
    const Json& type_value = event_fields.Get("type");
    if (type_value.is_null()) event_fields.Fail("type", "every event names its type");
    int32_t type = EnumValue(event_fields, type_value, "type", kEventTypeNames);
    if (type < 0 || type >= res::kEventTypeCount) event_fields.Fail("type", "event types are 0 to 10");
    // number defaults to 0 for every type except collisions, which must name their other object.
    const Json& number_value = event_fields.Get("number");
    int32_t number = 0;
    if (type == res::kEventCollision && number_value.is_null())
      event_fields.Fail("number", "a collision event names the other object");
    // A collision number may be an object name. For every other type a number must be given as an
    // integer.
    if (number_value.is_string() && type == res::kEventCollision)
      number = Reference(event_fields, number_value, "number", Kind::Objects);
    else if (!number_value.is_null())
      number = event_fields.AsInt(number_value, "number");
    // This also rejects -1, which a null reference would give, so a collision always names a real
    // index.
    if (number < 0) event_fields.Fail("number", "event numbers are 0 or more");
    // Checked before operator[], which would otherwise create the entry. Two events with the same
    // type and number fail.
    if (object->events[size_t(type)].count(number))
      event_fields.Fail("number", "the object has this event already");
    // Creates the event entry, which ReadEventBody then fills in place.
    res::CEvent& event = object->events[size_t(type)][number];
    ReadEventBody(event_fields, event);
    event_fields.Finish();
  }
  fields.Finish();
  game_.resources.objects.Set(index, std::move(object), slot.name);
}

// Rooms are described by rooms/STEM.json, which must exist. It holds the room settings, the fixed
// background layers and views, and open-ended lists of instances and tiles.
void Builder::BuildRoom(int index, const Slot& slot) {
  std::string shown = "rooms/" + slot.stem + ".json";
  Json json = ReadResourceJson(root_ / shown, shown, true);
  Fields fields(json, shown, root_ / "rooms");
  auto room = std::make_unique<res::CRoom>();
  room->caption = fields.String("caption", room->caption);
  room->width = fields.Int("width", room->width);
  room->height = fields.Int("height", room->height);
  room->speed = fields.Int("speed", room->speed);
  room->persistent = fields.Bool("persistent", room->persistent);
  room->background_color = fields.Color("background_color", room->background_color);
  room->draw_background_color = fields.Bool("draw_background_color", room->draw_background_color);
  room->creation_code = fields.Text("creation_code", room->creation_code);

  // Fetches a list that may be absent and bounds its length. Limits below 100 are named in the
  // error message; SIZE_MAX means the list has no limit.
  auto list = [&](const char* key, size_t most) -> const Json& {
    const Json& value = fields.Get(key);
    if (!value.is_null() && (!value.is_array() || value.size() > most))
      fields.Fail(key, most < 100 ? "expected a list of at most " + std::to_string(most)
                                  : std::string("expected a list"));
    return value;
  };
  // At most kLayerCount entries, so i stays within room->backgrounds. Layers past the list keep
  // their defaults.
  const Json& layers = list("backgrounds", res::CRoom::kLayerCount);
  for (size_t i = 0; layers.is_array() && i < layers.size(); ++i) {
    Fields layer_fields = fields.Nested(layers[i], "backgrounds[" + std::to_string(i) + "]");
    // Entry i of the list sets layer i.
    res::CBack& layer = room->backgrounds[i];
    layer.visible = layer_fields.Bool("visible", layer.visible);
    layer.foreground = layer_fields.Bool("foreground", layer.foreground);
    layer.background = ReferenceField(layer_fields, "background", Kind::Backgrounds);
    layer.x = layer_fields.Int("x", 0);
    layer.y = layer_fields.Int("y", 0);
    layer.tile_horizontally = layer_fields.Bool("tile_horizontally", layer.tile_horizontally);
    layer.tile_vertically = layer_fields.Bool("tile_vertically", layer.tile_vertically);
    layer.horizontal_speed = layer_fields.Int("horizontal_speed", 0);
    layer.vertical_speed = layer_fields.Int("vertical_speed", 0);
    layer.stretch = layer_fields.Bool("stretch", layer.stretch);
    layer_fields.Finish();
  }
  room->views_enabled = fields.Bool("views_enabled", room->views_enabled);
  const Json& views = list("views", res::CRoom::kViewCount);
  for (size_t i = 0; views.is_array() && i < views.size(); ++i) {
    Fields view_fields = fields.Nested(views[i], "views[" + std::to_string(i) + "]");
    res::CView& view = room->views[i];
    view.visible = view_fields.Bool("visible", view.visible);
    view.view_x = view_fields.Int("view_x", view.view_x);
    view.view_y = view_fields.Int("view_y", view.view_y);
    view.view_width = view_fields.Int("view_width", view.view_width);
    view.view_height = view_fields.Int("view_height", view.view_height);
    view.port_x = view_fields.Int("port_x", view.port_x);
    view.port_y = view_fields.Int("port_y", view.port_y);
    view.port_width = view_fields.Int("port_width", view.port_width);
    view.port_height = view_fields.Int("port_height", view.port_height);
    view.horizontal_border = view_fields.Int("horizontal_border", view.horizontal_border);
    view.vertical_border = view_fields.Int("vertical_border", view.vertical_border);
    view.horizontal_speed = view_fields.Int("horizontal_speed", view.horizontal_speed);
    view.vertical_speed = view_fields.Int("vertical_speed", view.vertical_speed);
    view.followed_object = ReferenceField(view_fields, "followed_object", Kind::Objects);
    view_fields.Finish();
  }
  // The instance vector is sized once and never resized afterwards. The pointers kept in
  // unnumbered_instances_ and unnumbered_tiles_ rely on that.
  const Json& instances = list("instances", SIZE_MAX);
  // Every instance must name its object. x and y default to 0.
  room->instances.resize(instances.is_array() ? instances.size() : 0);
  for (size_t i = 0; i < room->instances.size(); ++i) {
    Fields instance_fields = fields.Nested(instances[i], "instances[" + std::to_string(i) + "]");
    res::RPlacedInstance& instance = room->instances[i];
    instance.x = instance_fields.Int("x", 0);
    instance.y = instance_fields.Int("y", 0);
    if (!instance_fields.Has("object")) instance_fields.Fail("object", "every instance names its object");
    instance.object = ReferenceField(instance_fields, "object", Kind::Objects);
    // An instance without an id is remembered and numbered in Build, after every room has been
    // read.
    if (instance_fields.Has("id"))
      instance.id = instance_fields.Int("id", 0);
    else
      unnumbered_instances_.push_back(&instance);
    instance.creation_code = instance_fields.Text("creation_code", "");
    instance_fields.Finish();
  }
  // Tiles follow the same rules as instances, and each tile must name its background.
  const Json& tiles = list("tiles", SIZE_MAX);
  room->tiles.resize(tiles.is_array() ? tiles.size() : 0);
  for (size_t i = 0; i < room->tiles.size(); ++i) {
    Fields tile_fields = fields.Nested(tiles[i], "tiles[" + std::to_string(i) + "]");
    res::RTile& tile = room->tiles[i];
    tile.x = tile_fields.Int("x", 0);
    tile.y = tile_fields.Int("y", 0);
    if (!tile_fields.Has("background")) tile_fields.Fail("background", "every tile names its background");
    tile.background = ReferenceField(tile_fields, "background", Kind::Backgrounds);
    tile.left = tile_fields.Int("left", 0);
    tile.top = tile_fields.Int("top", 0);
    tile.width = tile_fields.Int("width", 0);
    tile.height = tile_fields.Int("height", 0);
    tile.depth = tile_fields.Int("depth", 0);
    // A tile without an id is numbered in Build after all rooms are read.
    if (tile_fields.Has("id"))
      tile.id = tile_fields.Int("id", 0);
    else
      unnumbered_tiles_.push_back(&tile);
    tile_fields.Finish();
  }
  fields.Finish();
  game_.resources.rooms.Set(index, std::move(room), slot.name);
}

// The whole game ------------------------------------------------------------------

std::vector<uint8_t> Builder::Build() {
  // Both checks throw before anything is read.
  if (!fs::is_directory(root_)) throw ProjectError(root_.string() + ": not a project folder");
  if (!fs::is_regular_file(root_ / "game.json"))
    throw ProjectError("game.json: the file is missing (every project has one)");
  Json json = ReadJsonFile(root_ / "game.json", "game.json");
  Fields game(json, "game.json", root_);

  // Slots must be read before anything else, because every reference in game.json and in the
  // resource files resolves through them.
  ReadSlots(game);
  // The folder name seeds the default identity.
  std::string folder_name = fs::absolute(root_).lexically_normal().filename().string();
  // A root written with a trailing slash, such as "games/demo/", normalises to an empty filename.
  // The parent then supplies "demo".
  if (folder_name.empty()) folder_name = fs::absolute(root_).parent_path().filename().string();
  resources::GameIdentity& identity = game_.identity;
  // The default game id is the folder hash masked to 31 bits, so it is never negative. Two
  // checkouts of the same folder name get the same id.
  identity.GameId = game.Int("game_id", int32_t(Hash(folder_name, 0) & 0x7FFFFFFF));
  identity.DebugMode = game.Bool("debug_mode", false);
  const Json& guid = game.Get("guid");
  if (guid.is_null()) {
    // The second half is seeded with the first, so it depends on both the folder name and the game
    // id. Both halves are copied in the host's byte order.
    uint64_t a = Hash(folder_name, 1), b = Hash(std::to_string(identity.GameId), a);
    std::memcpy(identity.GameGuid.data(), &a, 8);
    std::memcpy(identity.GameGuid.data() + 8, &b, 8);
  } else {
    std::string digits;
    if (guid.is_string())
      for (char c : guid.get<std::string>())
        if (c != '-' && c != '{' && c != '}') digits += c;
    // Dashes and braces are removed first. Exactly 32 hexadecimal digits must remain; anything
    // that is not a string leaves no digits and fails.
    if (digits.size() != 32 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      game.Fail("guid", "expected 32 hexadecimal digits (dashes allowed)");
    // Digits are taken in pairs, in order: a GUID starting "0a1b" gives bytes 0x0a and 0x1b.
    for (size_t i = 0; i < 16; ++i)
      identity.GameGuid[i] = uint8_t(std::stoi(digits.substr(i * 2, 2), nullptr, 16));
  }
  // The current seed is the default, and a negative one fails.
  game_.seed = game.Int("scramble_seed", game_.seed);
  if (game_.seed < 0) game.Fail("scramble_seed", "expected 0 or more");
  ReadSettings(game);
  ReadInformation(game);

  res::GameResources& resources = game_.resources;
  // Sizes each kind's table to its slot count and builds only existing slots, so null slots stay
  // empty at their indexes.
  auto build_kind = [&](Kind kind, auto& table, void (Builder::*build)(int, const Slot&)) {
    const std::vector<Slot>& slots = kinds_[size_t(kind)].slots;
    // Reset runs even for a kind with no slots.
    table.Reset(int(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].exists) (this->*build)(int(i), slots[i]);
  };
  build_kind(Kind::Sounds, resources.sounds, &Builder::BuildSound);
  build_kind(Kind::Sprites, resources.sprites, &Builder::BuildSprite);
  build_kind(Kind::Backgrounds, resources.backgrounds, &Builder::BuildBackground);
  build_kind(Kind::Paths, resources.paths, &Builder::BuildPath);
  build_kind(Kind::Scripts, resources.scripts, &Builder::BuildScript);
  build_kind(Kind::Fonts, resources.fonts, &Builder::BuildFont);
  build_kind(Kind::TimeLines, resources.time_lines, &Builder::BuildTimeLine);
  build_kind(Kind::Objects, resources.objects, &Builder::BuildObject);
  build_kind(Kind::Rooms, resources.rooms, &Builder::BuildRoom);

  // Instances and tiles without ids number on from the highest id in use.
  int32_t highest_instance = kFirstInstanceId, highest_tile = kFirstTileId;
  // Finds the highest id given anywhere in any room. Starting from the floors means automatic ids
  // never fall below them.
  for (int i = 0; i < resources.rooms.Count(); ++i)
    if (const res::CRoom* room = resources.rooms.Get(i)) {
      for (const res::RPlacedInstance& instance : room->instances)
        highest_instance = std::max(highest_instance, instance.id);
      for (const res::RTile& tile : room->tiles) highest_tile = std::max(highest_tile, tile.id);
    }
  // -1 marks an absent key. It only matters in the max below, where it never wins over the floors.
  resources.last_instance_id = game.Int("last_instance_id", -1);
  resources.last_tile_id = game.Int("last_tile_id", -1);
  // Numbering continues after both the highest id in use and any given last id. With ids up to
  // 100004 and no last id, two unnumbered instances get 100005 and 100006.
  int32_t next_instance = std::max(highest_instance, resources.last_instance_id);
  int32_t next_tile = std::max(highest_tile, resources.last_tile_id);
  // Ids are handed out in the order the rooms and their lists were read.
  for (res::RPlacedInstance* instance : unnumbered_instances_) instance->id = ++next_instance;
  for (res::RTile* tile : unnumbered_tiles_) tile->id = ++next_tile;
  // An explicit last id is kept as written. Otherwise it becomes the last id handed out, or the
  // highest in use if none were.
  if (!game.Has("last_instance_id")) resources.last_instance_id = next_instance;
  if (!game.Has("last_tile_id")) resources.last_tile_id = next_tile;

  const Json& library = game.Get("library_code");
  if (!library.is_null() && !library.is_array())
    game.Fail("library_code", "expected a list of texts");
  // Library code is a list of texts, kept in the given order.
  for (size_t i = 0; library.is_array() && i < library.size(); ++i)
    resources.library_code.push_back(game.AsText(library[i], "library_code[" + std::to_string(i) + "]"));

  const Json& order = game.Get("room_order");
  // With no room_order, all existing rooms are used in index order, and empty slots are skipped.
  if (order.is_null()) {
    for (int i = 0; i < resources.rooms.Count(); ++i)
      if (resources.rooms.Exists(i)) resources.room_order.rooms.push_back(i);
  } else if (order.is_array()) {
    // Entries are references, names or indexes. A null entry resolves to -1 like any null
    // reference.
    for (size_t i = 0; i < order.size(); ++i)
      resources.room_order.rooms.push_back(
          Reference(game, order[i], "room_order[" + std::to_string(i) + "]", Kind::Rooms));
  } else {
    game.Fail("room_order", "expected a list of rooms");
  }
  // Empty either way fails, whether the order was given empty or no room exists.
  if (resources.room_order.rooms.empty())
    game.Fail("room_order", "a game needs at least one room to start in");
  // Finish runs last, after every game.json key has been read, including those read in
  // ReadSettings and ReadInformation.
  game.Finish();
  return runner::WriteGameData(game_);
}

}  // namespace

// Each call uses a new Builder, so nothing carries over between builds.
std::vector<uint8_t> BuildGameData(const fs::path& project) { return Builder(project).Build(); }

}  // namespace vendrel::vpack
