/*
 * Connects the game's sound resources to one engine that is created on first use, and installs the
 * runtime hooks that start it, step it and shut it down. A resource gets an engine entry on demand
 * through SoundEngineIndex, or at start when it is marked preload. PrepareSound decodes the
 * resource's bytes in memory and, when that fails or the kind is multimedia, writes them to a
 * temporary file for a kind-3 entry. A resource's engine_index is its only link to its entry, so
 * both paths here that free entries set it back to -1. Starting the system always shuts it down
 * first, so no entries survive a restart.
 */
#include "sound/sound_system.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/temp_dir.h"
#include "resources/game_resources.h"
#include "resources/sound.h"
#include "runtime/hooks.h"

namespace vendrel::sound {

namespace {

// A function-local static, so the engine is made only on first use through Engine(), whichever of
// the functions below runs first.
std::unique_ptr<SoundEngine>& EngineSlot() {
  static std::unique_ptr<SoundEngine> engine;
  return engine;
}

// A new file in the runner's temporary directory or, when the run has
// none, in the system's.
std::string DefaultTempFile(std::string_view suffix) {
  // The platform is asked first; an empty name means the run has no temporary directory of its
  // own.
  std::string name = platform::MakeTempFileName(suffix);
  if (!name.empty()) return name;
  std::error_code error;
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) return {};
  // Seeded once and kept, so each call draws fresh names; after 1000 names that all exist, or when
  // the system directory cannot be found, an empty string comes back.
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path path = directory / ("a" + std::to_string(random() % 100000) + std::string(suffix));
    if (!std::filesystem::exists(path, error)) return path.string();
  }
  return {};
}

// Installed as the prepare-sounds hook: opens the device unless headless, then prepares every
// preload sound.
bool PrepareSoundsHook() {
  StartSoundSystem(platform::IsHeadless());
  return PrepareAllSounds();
}

void ShutDownSoundHook() {
  ShutdownSoundSystem();
  // Any file output is finished only after the table has been emptied and the device closed.
  if (Engine().FileOutputActive()) FinishOfflineOutput();
}

std::function<std::string(std::string_view)>& TempFileMaker() {
  // Replaced through SetTempFileMaker; DefaultTempFile is the starting choice and also the
  // fallback when an empty function is set.
  static std::function<std::string(std::string_view)> maker = DefaultTempFile;
  return maker;
}

}  // namespace

SoundEngine& Engine() {
  std::unique_ptr<SoundEngine>& engine = EngineSlot();
  if (!engine) engine = std::make_unique<SoundEngine>();
  return *engine;
}

bool StartSoundSystem(bool headless) {
  SoundEngine& engine = Engine();
  // A restart begins from an empty table.
  ShutdownSoundSystem();
  bool ok = true;
  // Headless runs and runs that already write a WAV file never open the device; they keep the
  // virtual clock and the function returns true.
  if (!headless && !engine.FileOutputActive()) {
    std::string reason;
    if (!engine.OpenDevice(&reason)) {
      // No sound device is no reason to stop a game: say so once per run,
      // without a dialog, and play silently.
      static bool reported = false;
      if (!reported)
        std::fprintf(stderr, "Failed to initialize Direct Music Audio (%s); playing without sound.\n",
                     reason.empty() ? "no sound device" : reason.c_str());
      reported = true;
      // False only reports the missing device; master volume and tempo are still reset below.
      ok = false;
    }
  }
  engine.SetMasterVolume(1.0);
  engine.SetTempo(1.0);
  return ok;
}

void ShutdownSoundSystem() {
  SoundEngine& engine = Engine();
  // Every resource index is cleared before FreeAll, so none points into the emptied table and
  // SoundEngineIndex prepares them afresh; empty slots are skipped.
  for (int i = 0; i < resources::Resources().sounds.Count(); ++i)
    if (resources::CSound* sound = resources::Resources().sounds.Get(i)) sound->engine_index = -1;
  engine.FreeAll();
  engine.CloseDevice();
}

void InstallSoundHooks() {
  runtime::Hooks().prepare_sounds = PrepareSoundsHook;
  runtime::Hooks().shut_down_sound = ShutDownSoundHook;
  runtime::Hooks().sound_step = RenderGameStep;
}

bool StartOfflineOutput(const std::string& path) { return Engine().StartFileOutput(path); }

bool FinishOfflineOutput() { return Engine().FinishFileOutput(); }

void RenderGameStep(int room_speed) { Engine().RenderStep(room_speed); }

void SetTempFileMaker(std::function<std::string(std::string_view suffix)> maker) {
  TempFileMaker() = maker ? std::move(maker) : DefaultTempFile;
}

// ---- Sound resources -------------------------------------------------------------

bool PrepareSound(resources::CSound& sound) {
  SoundEngine& engine = Engine();
  // Preparing again must not leave the earlier entry behind.
  DiscardSound(sound);
  // A failed decode turns the resource itself into a multimedia sound, and that change stays, so
  // any later preparation goes straight to the file path.
  if (sound.kind != resources::kSoundMultimedia && sound.data) {
    sound.engine_index = engine.LoadFromMemory(*sound.data, sound.file_type, sound.kind);
    if (sound.engine_index < 0) sound.kind = resources::kSoundMultimedia;
  }
  if (sound.kind == resources::kSoundMultimedia) {
    if (sound.data) {
      // The temp file name takes the resource's extension; the bytes are dropped from memory only
      // when the write succeeds, and a resource with no bytes but an earlier temp_file reuses that
      // file.
      std::string path = TempFileMaker()(sound.file_type);
      if (!path.empty() && platform::WriteFileAtomically(path, sound.data->data(), sound.data->size())) {
        sound.temp_file = path;
        sound.data.reset();
      }
    }
    if (sound.temp_file.empty()) return false;
    sound.engine_index = engine.LoadFromFile(sound.temp_file, resources::kSoundMultimedia);
  }
  if (sound.engine_index < 0) return false;
  // Effects, volume and pan are sent again because the entry made above is new; for a kind-3 entry
  // the engine ignores them.
  if (sound.effects > 0) engine.SetEffects(sound.engine_index, sound.effects);
  engine.SetVolume(sound.engine_index, 0, sound.volume);
  engine.SetPan(sound.engine_index, sound.pan);
  return true;
}

int SoundEngineIndex(resources::CSound& sound) {
  // Sounds that are not preloaded are prepared the first time they are played, stopped or queried;
  // a failed preparation leaves -1, which is passed to the engine call as it is.
  if (sound.engine_index < 0) PrepareSound(sound);
  return sound.engine_index;
}

void DiscardSound(resources::CSound& sound) {
  if (sound.engine_index >= 0) Engine().Free(sound.engine_index);
  sound.engine_index = -1;
}

bool PrepareAllSounds() {
  resources::ResourceTable<resources::CSound>& table = resources::Resources().sounds;
  for (int i = 0; i < table.Count(); ++i) {
    resources::CSound* sound = table.Get(i);
    // True even when some sounds fail; those keep -1 and are tried again on first use.
    if (sound && sound->preload) PrepareSound(*sound);
  }
  return true;
}

void ClearSound(resources::CSound& sound) {
  DiscardSound(sound);
  // The engine entry is freed before the reset, so resetting cannot drop a live index.
  sound = resources::CSound();
}

bool LoadSoundFromFile(resources::CSound& sound, const std::string& path, int kind, bool preload) {
  ClearSound(sound);
  // The resource is cleared before the existence check, so a failed load leaves it empty rather
  // than as it was.
  if (!platform::FileExists(path)) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only a stream error fails the read; an empty file gives empty bytes and still counts as
  // loaded.
  if (in.bad()) return false;
  std::filesystem::path file(path);
  // std::filesystem keeps the leading dot in the extension, and that dotted form becomes
  // file_type.
  sound.file_type = file.extension().string();
  sound.file_name = file.filename().string();
  sound.data = std::move(bytes);
  sound.kind = kind;
  sound.preload = preload;
  if (preload) PrepareSound(sound);
  return true;
}

int AddSound(const std::string& path, int kind, bool preload) {
  resources::ResourceTable<resources::CSound>& table = resources::Resources().sounds;
  // The name uses the count before adding: with three sounds in the table the new one is named
  // __newsound3.
  int index = table.Count();
  auto sound = std::make_unique<resources::CSound>();
  if (!LoadSoundFromFile(*sound, path, kind, preload)) return -1;
  return table.Add(std::move(sound), "__newsound" + std::to_string(index));
}

bool ReplaceSound(int index, const std::string& path, int kind, bool preload) {
  resources::ResourceTable<resources::CSound>& table = resources::Resources().sounds;
  if (index < 0 || index >= table.Count()) return false;
  resources::CSound* sound = table.Get(index);
  if (!sound) {
    // An empty slot gets a sound and keeps its (empty) name.
    table.Set(index, std::make_unique<resources::CSound>(), "");
    sound = table.Get(index);
  }
  return LoadSoundFromFile(*sound, path, kind, preload);
}

bool DeleteSound(int index) {
  resources::ResourceTable<resources::CSound>& table = resources::Resources().sounds;
  resources::CSound* sound = table.Get(index);
  if (!sound) return false;
  DiscardSound(*sound);
  table.Remove(index);
  return true;
}

bool PlaySoundResource(int index, bool loop) {
  resources::CSound* sound = resources::Resources().sounds.Get(index);
  if (!sound) return false;
  // Play, Stop and IsPlaying each prepare the sound first if needed; these calls return true
  // whenever the slot holds a sound, even if no engine entry could be made.
  Engine().Play(SoundEngineIndex(*sound), loop);
  return true;
}

bool StopSoundResource(int index) {
  resources::CSound* sound = resources::Resources().sounds.Get(index);
  if (!sound) return false;
  Engine().Stop(SoundEngineIndex(*sound));
  return true;
}

bool SoundResourcePlaying(int index) {
  resources::CSound* sound = resources::Resources().sounds.Get(index);
  return sound && Engine().IsPlaying(SoundEngineIndex(*sound));
}

}  // namespace vendrel::sound
