// The sound functions of the game language, called through the registry
// on the sound resources of a game.
#include <gtest/gtest.h>

#include <filesystem>

#include "code/errors.h"
#include "code/function_registry.h"
#include "interpreter/error_display.h"
#include "interpreter/vm.h"
#include "platform/message_box.h"
#include "resources/game_resources.h"
#include "resources/sound.h"
#include "runtime/hooks.h"
#include "sound/functions_sound.h"
#include "sound/sound_system.h"
#include "sound_test_support.h"

namespace vendrel::sound {
namespace {

using namespace testing;
using interp::RValue;

// Looks a builtin up by name and runs its handler the way the interpreter would, handing back the
// result. A name that is not registered records a test failure without stopping the test and
// returns an empty RValue, so the remaining checks still run.
RValue Call(std::string_view name, std::vector<RValue> args) {
  // The initializer of this local static runs RegisterSoundFunctions once, on the first call in
  // the process; later calls find the functions already in the registry.
  static const bool registered = (RegisterSoundFunctions(), true);
  (void)registered;
  int index = code::FindBuiltinFunction(name);
  if (index < 0) {
    ADD_FAILURE() << "no function " << name;
    return RValue();
  }
  const code::RBuiltinFunction& function = code::BuiltinFunctionAt(index);
  // Compares the registered argument count with the number given, so a test that calls a function
  // with the wrong arity is flagged rather than silently reading unset slots.
  EXPECT_EQ(function.argcount, int(args.size())) << name;
  int argc = int(args.size());
  // The real count is kept in argc; the vector is padded with empty values to 16 slots, so the
  // array handed to the handler always has 16 elements whatever argc is.
  args.resize(16);
  RValue result;
  function.handler(interp::TheVm(), nullptr, nullptr, argc, result, args.data());
  return result;
}

RValue R(double v) { return RValue(v); }

class SoundFunctions : public ::testing::Test {
 protected:
  // Order matters: errors are kept off screen and out of the log, the error state and sound table
  // start empty, and the temporary file maker is set before StartSoundSystem, so preparations
  // during the test write into dir_.
  void SetUp() override {
    platform::SetHeadless(true);
    interp::ErrorSettings().write_error_log = false;
    interp::ErrorSettings().show_errors = false;
    code::Errors() = code::ErrorState();
    resources::Resources().sounds.Reset();
    // Each request gets a fresh name in dir_: the first call with ".wav" gives a1.wav, the next
    // a2.wav.
    SetTempFileMaker([this](std::string_view suffix) {
      return dir_.File("a" + std::to_string(++temp_count_) + std::string(suffix));
    });
    StartSoundSystem(true);
  }
  void TearDown() override {
    // Shuts the engine down before the table is emptied and the file maker cleared, the reverse of
    // SetUp.
    ShutdownSoundSystem();
    resources::Resources().sounds.Reset();
    SetTempFileMaker(nullptr);
  }

  // Adds a sound resource holding [wav] and gives its index.
  int AddResource(std::vector<uint8_t> bytes, int kind, bool preload = true, std::string type = ".wav") {
    // Stores kind and file type as given; with preload the sound is prepared at once, so
    // engine_index is set before the test uses it.
    auto sound = std::make_unique<resources::CSound>();
    sound->kind = kind;
    sound->file_type = type;
    sound->data = std::move(bytes);
    sound->preload = preload;
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    resources::CSound* raw = sound.get();
    int index = resources::Resources().sounds.Add(std::move(sound), "snd");
    if (preload) PrepareSound(*raw);
    return index;
  }
  resources::CSound& Sound(int index) { return *resources::Resources().sounds.Get(index); }
  std::string LastError() { return code::Errors().last_error; }

  TempDir dir_;
  int temp_count_ = 0;
};

TEST_F(SoundFunctions, PlayLoopStopAndIsPlaying) {
  int s = AddResource(FloatWav(Ramp(100)), 0);
  Call("sound_loop", {R(s)});
  EXPECT_EQ(Call("sound_isplaying", {R(s)}).real, 1);
  // The 100-frame ramp loops, so output frame 150 is frame 50 of its second pass.
  Stereo out = RenderFrames(Engine(), 250);
  EXPECT_EQ(out.L(150), Ramp(100)[50]);
  Call("sound_stop", {R(s)});
  EXPECT_EQ(Call("sound_isplaying", {R(s)}).real, 0);
  Call("sound_play", {R(s)});
  // After 50 of its 100 frames the one-shot play is still running.
  RenderFrames(Engine(), 50);
  EXPECT_EQ(Call("sound_isplaying", {R(s)}).real, 1);
  Call("sound_stop_all", {});
  EXPECT_EQ(Call("sound_isplaying", {R(s)}).real, 0);
  EXPECT_TRUE(LastError().empty());
}

TEST_F(SoundFunctions, MissingSoundsReportOrAnswerFalse) {
  const char* reporting[] = {"sound_play", "sound_loop", "sound_stop"};
  for (const char* name : reporting) {
    code::Errors() = code::ErrorState();
    // Play, loop and stop on an index with no sound report "Sound does not exist." through the
    // error state.
    Call(name, {R(7)});
    EXPECT_NE(LastError().find("Sound does not exist."), std::string::npos) << name;
  }
  code::Errors() = code::ErrorState();
  Call("sound_volume", {R(-1), R(0.5)});
  EXPECT_NE(LastError().find("Sound does not exist."), std::string::npos);
  code::Errors() = code::ErrorState();
  // sound_isplaying on a missing sound answers 0 and reports nothing.
  EXPECT_EQ(Call("sound_isplaying", {R(3)}).real, 0);
  EXPECT_TRUE(LastError().empty());
}

TEST_F(SoundFunctions, SoundsArePreparedOnFirstUse) {
  int s = AddResource(FloatWav(Constant(100, 0.5f)), 0, false);
  // Not preloaded, so there is no engine entry until a function first needs one.
  EXPECT_EQ(Sound(s).engine_index, -1);
  Call("sound_volume", {R(s), R(0.5)});
  ASSERT_GE(Sound(s).engine_index, 0);
  // Volume 0.5 maps to -4800 hundredths of a decibel, which is the gain 10^(-48/20) = 10^-2.4
  // checked on the rendered output below.
  EXPECT_EQ(Engine().VolumeValue(Sound(s).engine_index), -4800);
  Call("sound_play", {R(s)});
  EXPECT_NEAR(RenderFrames(Engine(), 10).L(5), 0.5 * std::pow(10.0, -2.4), 1e-6);
}

TEST_F(SoundFunctions, PreparingAppliesTheStoredEffectsVolumeAndPan) {
  auto sound = std::make_unique<resources::CSound>();
  sound->kind = 0;
  sound->file_type = ".wav";
  sound->data = FloatWav(Constant(100, 0.5f));
  sound->effects = kEffectGargle | kEffectEqualizer;
  sound->volume = 0.75;
  sound->pan = 1;
  ASSERT_TRUE(PrepareSound(*sound));
  int e = sound->engine_index;
  EXPECT_EQ(Engine().EffectBits(e), kEffectGargle | kEffectEqualizer);
  // 0.75 gives -2400 and 0.5 gives -4800 elsewhere; both fit (v − 1) × 9600. Pan 1 gives 10000
  // here and -0.5 gives -5000 below: pan × 10000.
  EXPECT_EQ(Engine().VolumeValue(e), -2400);
  EXPECT_EQ(Engine().PanValue(e), 10000);
  // Preparing again replaces the entry instead of leaving it behind.
  auto entries_in_use = [] {
    int n = 0;
    // Counts the engine slots marked in use, so a preparation that leaked its old entry would show
    // as 2.
    for (int i = 0; i < Engine().EntryCount(); ++i) n += Engine().InUse(i);
    return n;
  };
  EXPECT_EQ(entries_in_use(), 1);
  ASSERT_TRUE(PrepareSound(*sound));
  ASSERT_TRUE(PrepareSound(*sound));
  EXPECT_EQ(entries_in_use(), 1);
  DiscardSound(*sound);
  EXPECT_EQ(sound->engine_index, -1);
  EXPECT_TRUE(sound->data.has_value());  // kept for the next preparation
}

TEST_F(SoundFunctions, MediaPlayerSoundsGoThroughATemporaryFile) {
  std::vector<uint8_t> wav = FloatWav(Constant(100, 0.5f));
  int s = AddResource(wav, 3);
  resources::CSound& sound = Sound(s);
  // Kind 3 moves the bytes out to a temporary file and clears data; the file keeps the suffix from
  // file_type and the full length of the WAV.
  EXPECT_FALSE(sound.data.has_value());
  ASSERT_FALSE(sound.temp_file.empty());
  EXPECT_EQ(sound.temp_file.substr(sound.temp_file.size() - 4), ".wav");
  EXPECT_EQ(std::filesystem::file_size(sound.temp_file), wav.size());
  EXPECT_EQ(Engine().EntryKind(sound.engine_index), 3);
  Call("sound_play", {R(s)});
  EXPECT_EQ(Call("sound_isplaying", {R(s)}).real, 1);
  // Discarded and prepared again: from the temporary file.
  DiscardSound(sound);
  // With data cleared, this second preparation can only come from the temporary file.
  EXPECT_TRUE(PrepareSound(sound));
}

TEST_F(SoundFunctions, UndecodableSoundsBecomeMediaPlayerSounds) {
  // Bytes that cannot be decoded under ".avi" turn the sound into kind 3, so it is handed over
  // through a temporary file too.
  int s = AddResource({'n', 'o', 'p', 'e'}, 0, true, ".avi");
  EXPECT_EQ(Sound(s).kind, 3);
  EXPECT_FALSE(Sound(s).temp_file.empty());
  // A sound without data has nothing to prepare.
  auto empty = std::make_unique<resources::CSound>();
  empty->kind = 0;
  EXPECT_FALSE(PrepareSound(*empty));
  EXPECT_EQ(empty->engine_index, -1);
}

TEST_F(SoundFunctions, LevelsAndEffectsThroughTheFunctions) {
  int s = AddResource(FloatWav(Constant(kRate, 0.5f)), 0);
  int e = Sound(s).engine_index;
  Call("sound_pan", {R(s), R(-0.5)});
  EXPECT_EQ(Engine().PanValue(e), -5000);
  Call("sound_fade", {R(s), R(0.5), R(1000)});
  EXPECT_EQ(Engine().VolumeValue(e), -4800);
  Call("sound_global_volume", {R(0.95)});
  EXPECT_EQ(Engine().MasterVolumeValue(), 450);
  Call("sound_background_tempo", {R(0)});
  // A tempo of 0 is stored as 0.01.
  EXPECT_EQ(Engine().TempoValue(), 0.01);
  Call("sound_set_search_directory", {RValue(std::string("/music"))});
  EXPECT_EQ(Engine().SearchDirectory(), "/music");
  Call("sound_effect_set", {R(s), R(kEffectGargle)});
  Call("sound_effect_gargle", {R(s), R(100), R(1)});
  Call("sound_global_volume", {R(1)});
  Call("sound_volume", {R(s), R(1)});
  Call("sound_pan", {R(s), R(0)});
  Call("sound_play", {R(s)});
  Stereo out = RenderFrames(Engine(), 500);
  // The gargle cuts the signal in a square wave, so frame 10 comes through at full level while
  // frame 300 falls in a silent half.
  EXPECT_EQ(out.L(10), 0.5f);
  EXPECT_EQ(out.L(300), 0.0f);
  // The other setters reach their units without disturbing anything.
  Call("sound_effect_set", {R(s), R(kEffectChorus | kEffectEcho | kEffectFlanger | kEffectReverb |
                                     kEffectCompressor | kEffectEqualizer)});
  Call("sound_effect_chorus", {R(s), R(50), R(10), R(25), R(1.1), R(1), R(16), R(3)});
  Call("sound_effect_echo", {R(s), R(50), R(50), R(500), R(500), R(0)});
  Call("sound_effect_flanger", {R(s), R(50), R(100), R(-50), R(0.25), R(1), R(2), R(2)});
  Call("sound_effect_reverb", {R(s), R(0), R(0), R(1000), R(0.001)});
  Call("sound_effect_compressor", {R(s), R(0), R(10), R(200), R(-20), R(3), R(4)});
  Call("sound_effect_equalizer", {R(s), R(8000), R(12), R(0)});
  // Only asks that some signal comes through with all six other units switched on and set.
  EXPECT_GT(Peak(RenderFrames(Engine(), 2000).Left()), 0.01);
  EXPECT_TRUE(LastError().empty());
}

TEST_F(SoundFunctions, ThreeDFunctionsPlaceA3DSound) {
  int s = AddResource(FloatWav(Constant(1000, 0.5f)), 2);
  Call("sound_3d_set_sound_distance", {R(s), R(1), R(100)});
  Call("sound_3d_set_sound_position", {R(s), R(4), R(0), R(0)});
  Call("sound_3d_set_sound_velocity", {R(s), R(0), R(0), R(0)});
  Call("sound_3d_set_sound_cone", {R(s), R(-1), R(0), R(0), R(360), R(360), R(1)});
  Call("sound_play", {R(s)});
  Stereo out = RenderFrames(Engine(), 10);
  // Placed 4 units to the right with minimum distance 1, the 0.5 signal is scaled by 1/4 to 0.125
  // and goes wholly to the right channel.
  EXPECT_NEAR(out.R(5), 0.125, 1e-6);
  EXPECT_NEAR(out.L(5), 0.0, 1e-6);
}

TEST_F(SoundFunctions, CdFunctionsWithoutADriveAreNeutral) {
  for (const char* name : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                           "cd_position", "cd_track_position"})
    EXPECT_EQ(Call(name, {}).real, 0) << name;
  EXPECT_EQ(Call("cd_track_length", {R(1)}).real, 0);
  Call("cd_init", {});
  Call("cd_play", {R(1), R(3)});
  Call("cd_set_position", {R(1000)});
  // With no drive the MCI command still answers with a string, and that string is empty.
  RValue reply = Call("MCI_command", {RValue(std::string("status cdaudio mode"))});
  EXPECT_TRUE(reply.IsString());
  EXPECT_EQ(reply.str, "");
}

TEST_F(SoundFunctions, TableAddReplaceAndDelete) {
  std::string file = dir_.Write("Boom.WAV", FloatWav(Constant(100, 0.5f)));
  // Reset(2) leaves slots 0 and 1 empty, so the added sound goes to index 2 and is named after it.
  resources::Resources().sounds.Reset(2);
  int index = sound::AddSound(file, 0, true);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(resources::Resources().sounds.Name(2), "__newsound2");
  resources::CSound& sound = Sound(2);
  EXPECT_EQ(sound.file_type, ".WAV");
  EXPECT_EQ(sound.file_name, "Boom.WAV");
  EXPECT_EQ(sound.volume, 1);
  EXPECT_GE(sound.engine_index, 0);
  // A missing file gives -1 and adds no slot: the count stays 3.
  EXPECT_EQ(sound::AddSound(dir_.File("missing.wav"), 0, true), -1);
  EXPECT_EQ(resources::Resources().sounds.Count(), 3);

  // Replace into an empty slot makes the sound there.
  EXPECT_TRUE(ReplaceSound(0, file, 1, false));
  EXPECT_EQ(Sound(0).kind, 1);
  EXPECT_EQ(Sound(0).engine_index, -1);
  // Index 5 lies past the end of the table and is refused.
  EXPECT_FALSE(ReplaceSound(5, file, 0, true));
  EXPECT_FALSE(ReplaceSound(0, dir_.File("missing.wav"), 0, true));

  // The engine index is read before deletion, as the reference to the sound is no longer valid
  // afterwards.
  int engine_index = sound.engine_index;
  EXPECT_TRUE(DeleteSound(2));
  EXPECT_FALSE(resources::Resources().sounds.Exists(2));
  EXPECT_FALSE(Engine().InUse(engine_index));
  // A second delete of the same slot fails because the slot is already empty.
  EXPECT_FALSE(DeleteSound(2));
}

TEST_F(SoundFunctions, StartUpHooksPrepareSoundsAndShutDownCompletesTheFile) {
  const std::string wav = dir_.File("game.wav");
  ASSERT_TRUE(StartOfflineOutput(wav));
  auto sound = std::make_unique<resources::CSound>();
  sound->kind = 0;
  sound->file_type = ".wav";
  sound->data = FloatWav(Constant(1000, 0.5f));
  resources::CSound* raw = sound.get();
  resources::Resources().sounds.Add(std::move(sound), "snd");
  // The copy is made before any preparation, so it starts without an engine entry and, with
  // preload off, keeps none after the hooks run.
  auto lazy = std::make_unique<resources::CSound>(*raw);
  lazy->preload = false;
  resources::CSound* raw_lazy = lazy.get();
  resources::Resources().sounds.Add(std::move(lazy), "lazy");

  InstallSoundHooks();
  // The prepare hook prepares only the preloaded sound.
  ASSERT_TRUE(runtime::Hooks().prepare_sounds());
  EXPECT_GE(raw->engine_index, 0);
  EXPECT_EQ(raw_lazy->engine_index, -1);
  Call("sound_play", {R(0)});
  // Each step of 30 renders 1470 frames into the offline file, which is a 44100 Hz rate divided
  // into 30 steps.
  RenderGameStep(30);
  RenderGameStep(30);
  // Shutting down frees the engine entry and finishes the file.
  runtime::Hooks().shut_down_sound();
  // The default hooks are put back so that later tests do not call into this sound system.
  runtime::Hooks() = runtime::RuntimeHooks();
  EXPECT_EQ(raw->engine_index, -1);
  ASSERT_TRUE(std::filesystem::exists(wav));
  // Header, then two steps of 1470 stereo float frames.
  EXPECT_EQ(std::filesystem::file_size(wav), 58u + 2 * 1470 * 8);
}

TEST(SoundFunctionTable, NamesAndArgumentCounts) {
  RegisterSoundFunctions();
  const std::pair<const char*, int> expected[] = {
      {"sound_play", 1}, {"sound_loop", 1}, {"sound_stop", 1}, {"sound_stop_all", 0},
      {"sound_isplaying", 1}, {"sound_volume", 2}, {"sound_fade", 3}, {"sound_pan", 2},
      {"sound_background_tempo", 1}, {"sound_global_volume", 1}, {"sound_set_search_directory", 1},
      {"sound_effect_set", 2}, {"sound_effect_chorus", 8}, {"sound_effect_compressor", 7},
      {"sound_effect_echo", 6}, {"sound_effect_flanger", 8}, {"sound_effect_gargle", 3},
      {"sound_effect_equalizer", 4}, {"sound_effect_reverb", 5}, {"sound_3d_set_sound_position", 4},
      {"sound_3d_set_sound_velocity", 4}, {"sound_3d_set_sound_distance", 3}, {"sound_3d_set_sound_cone", 7},
      {"cd_init", 0}, {"cd_present", 0}, {"cd_number", 0}, {"cd_playing", 0}, {"cd_paused", 0},
      {"cd_track", 0}, {"cd_length", 0}, {"cd_track_length", 1}, {"cd_position", 0},
      {"cd_track_position", 0}, {"cd_play", 2}, {"cd_stop", 0}, {"cd_pause", 0}, {"cd_resume", 0},
      {"cd_set_position", 1}, {"cd_set_track_position", 1}, {"cd_open_door", 0}, {"cd_close_door", 0},
      {"MCI_command", 1},
  };
  // Every listed name must be found, and its registered argument count must match the number the
  // game language expects.
  for (auto [name, count] : expected) {
    int index = code::FindBuiltinFunction(name);
    ASSERT_GE(index, 0) << name;
    EXPECT_EQ(code::FunctionArgCount(index), count) << name;
  }
}

}  // namespace
}  // namespace vendrel::sound
