// The sound function family: playing sound resources, their volume, pan,
// effects and 3D placement, the master volume and tempo, CD audio and raw
// MCI commands. Handlers convert their arguments and call the sound engine
// (sound/sound_engine.h) through the sound resources' engine entries.
#include <algorithm>
#include <cstdint>
#include <string>

#include "code/function_registry.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"
#include "resources/sound.h"
#include "sound/cd_audio.h"
#include "sound/functions_sound.h"
#include "sound/sound_system.h"

namespace vendrel::sound {

namespace {

using interp::ArgInt;
using interp::ArgReal;
using interp::ArgString;
using interp::RValue;

// Narrows the interpreter's 64-bit integer to int by clamping rather than truncating, so an
// argument of 5000000000 becomes 2147483647 instead of wrapping to an unrelated value.
int ToInt(const RValue& value) {
  return int(std::clamp<int64_t>(ArgInt(value), INT32_MIN, INT32_MAX));
}

// Narrows the interpreter's real to float for the effect parameter structs built below.
float ToFloat(const RValue& value) { return float(ArgReal(value)); }

// The engine index of the sound named by [arg], prepared on demand; -2
// after reporting "Sound does not exist." when there is no such sound.
int SoundIndex(const RValue& arg) {
  // Get gives null for a number that names no sound, and that null is the only case that takes the
  // error path.
  resources::CSound* sound = resources::Resources().sounds.Get(ToInt(arg));
  if (!sound) {
    interp::ShowRunError("Sound does not exist.", false);
    // -2 is the sentinel each per-sound handler tests before calling the engine, so a missing
    // sound costs one error report and no engine call.
    return -2;
  }
  return SoundEngineIndex(*sound);
}

// Reads three consecutive reals as x, y and z; callers pass args + 1 so that args[0], the sound,
// is skipped and args[1], args[2] and args[3] form the vector.
Vec3 VectorArgs(const RValue* args) { return {ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2])}; }

// Each per-sound handler has the same shape: resolve the index, and touch the engine only when it
// is not -2; the second argument of Play selects looping, which is all that separates SoundLoop
// from this.
VENDREL_BUILTIN(SoundPlay) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().Play(index, false);
}

VENDREL_BUILTIN(SoundLoop) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().Play(index, true);
}

VENDREL_BUILTIN(SoundStop) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().Stop(index);
}

// Acts on the engine as a whole, so no sound is looked up and nothing is reported.
VENDREL_BUILTIN(SoundStopAll) { Engine().StopAll(); }

// Unlike its neighbours this passes the raw resource number straight to SoundResourcePlaying,
// bypassing SoundIndex, so a missing sound reports no error; the answer becomes 1 or 0 as a real.
VENDREL_BUILTIN(SoundIsPlaying) { result.SetReal(SoundResourcePlaying(ToInt(args[0])) ? 1 : 0); }

// Passes 0 as the fade length, making the change immediate; SoundFade differs only in taking that
// length from args[2].
VENDREL_BUILTIN(SoundVolume) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetVolume(index, 0, ArgReal(args[1]));
}

VENDREL_BUILTIN(SoundFade) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetVolume(index, ToInt(args[2]), ArgReal(args[1]));
}

VENDREL_BUILTIN(SoundPan) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetPan(index, ArgReal(args[1]));
}

// These global settings bypass SoundIndex and its -2 check, since they name no sound.
VENDREL_BUILTIN(SoundBackgroundTempo) { Engine().SetTempo(ArgReal(args[0])); }

VENDREL_BUILTIN(SoundGlobalVolume) { Engine().SetMasterVolume(ArgReal(args[0])); }

VENDREL_BUILTIN(SoundSetSearchDirectory) { Engine().SetSearchDirectory(ArgString(args[0])); }

// The effect selection in args[1] is passed through as an int; the parameter handlers below
// address the effects it sets up.
VENDREL_BUILTIN(SoundEffectSet) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetEffects(index, ToInt(args[1]));
}

// Aggregate initialisation is positional, so args[1..7] must follow the field order of
// ChorusParams: args[5] and args[7] are ints, the rest floats; eight arguments in all with the
// sound.
VENDREL_BUILTIN(SoundEffectChorus) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  ChorusParams p{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3]), ToFloat(args[4]),
                 ToInt(args[5]),   ToFloat(args[6]), ToInt(args[7])};
  Engine().SetEffectParams(index, p);
}

// Six floats from args[1..6], which with the sound makes the arity of 7 in the table.
VENDREL_BUILTIN(SoundEffectCompressor) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  CompressorParams p{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3]),
                     ToFloat(args[4]), ToFloat(args[5]), ToFloat(args[6])};
  Engine().SetEffectParams(index, p);
}

// Four floats then an int in args[5], in the order of the EchoParams fields.
VENDREL_BUILTIN(SoundEffectEcho) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  EchoParams p{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3]), ToFloat(args[4]), ToInt(args[5])};
  Engine().SetEffectParams(index, p);
}

// Same layout as the chorus: floats except for the ints in args[5] and args[7].
VENDREL_BUILTIN(SoundEffectFlanger) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  FlangerParams p{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3]), ToFloat(args[4]),
                  ToInt(args[5]),   ToFloat(args[6]), ToInt(args[7])};
  Engine().SetEffectParams(index, p);
}

// Two ints only, so sound_effect_gargle takes three arguments.
VENDREL_BUILTIN(SoundEffectGargle) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  Engine().SetEffectParams(index, GargleParams{ToInt(args[1]), ToInt(args[2])});
}

// Three floats, giving sound_effect_equalizer an arity of 4.
VENDREL_BUILTIN(SoundEffectEqualizer) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  Engine().SetEffectParams(index, EqualizerParams{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3])});
}

// Four floats, giving sound_effect_reverb an arity of 5.
VENDREL_BUILTIN(SoundEffectReverb) {
  int index = SoundIndex(args[0]);
  if (index == -2) return;
  ReverbParams p{ToFloat(args[1]), ToFloat(args[2]), ToFloat(args[3]), ToFloat(args[4])};
  Engine().SetEffectParams(index, p);
}

// The position comes from args[1..3]; the velocity handler below reads its vector the same way.
VENDREL_BUILTIN(Sound3dSetSoundPosition) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetPosition3D(index, VectorArgs(args + 1));
}

VENDREL_BUILTIN(Sound3dSetSoundVelocity) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetVelocity3D(index, VectorArgs(args + 1));
}

// Two reals, handed over in argument order: args[1] then args[2].
VENDREL_BUILTIN(Sound3dSetSoundDistance) {
  int index = SoundIndex(args[0]);
  if (index != -2) Engine().SetDistance3D(index, ArgReal(args[1]), ArgReal(args[2]));
}

// The orientation vector takes args[1..3], then args[4] and args[5] go as ints and args[6] as a
// real, seven arguments in all.
VENDREL_BUILTIN(Sound3dSetSoundCone) {
  int index = SoundIndex(args[0]);
  if (index != -2)
    Engine().SetCone3D(index, VectorArgs(args + 1), ToInt(args[4]), ToInt(args[5]), ArgReal(args[6]));
}

// The CD handlers call cd:: directly with no lookup or checks; boolean queries come back as 1 or 0
// and counts and positions as reals.
VENDREL_BUILTIN(CdInit) { cd::Init(); }
VENDREL_BUILTIN(CdPresent) { result.SetReal(cd::Present() ? 1 : 0); }
VENDREL_BUILTIN(CdNumber) { result.SetReal(cd::Number()); }
VENDREL_BUILTIN(CdPlaying) { result.SetReal(cd::Playing() ? 1 : 0); }
VENDREL_BUILTIN(CdPaused) { result.SetReal(cd::Paused() ? 1 : 0); }
VENDREL_BUILTIN(CdTrack) { result.SetReal(cd::Track()); }
VENDREL_BUILTIN(CdLength) { result.SetReal(cd::Length()); }
VENDREL_BUILTIN(CdTrackLength) { result.SetReal(cd::TrackLength(ToInt(args[0]))); }
VENDREL_BUILTIN(CdPosition) { result.SetReal(cd::Position()); }
VENDREL_BUILTIN(CdTrackPosition) { result.SetReal(cd::TrackPosition()); }
// Both arguments are clamped to int by ToInt before reaching cd::Play.
VENDREL_BUILTIN(CdPlay) { cd::Play(ToInt(args[0]), ToInt(args[1])); }
VENDREL_BUILTIN(CdStop) { cd::Stop(); }
VENDREL_BUILTIN(CdPause) { cd::Pause(); }
VENDREL_BUILTIN(CdResume) { cd::Resume(); }
VENDREL_BUILTIN(CdSetPosition) { cd::SetPosition(ToInt(args[0])); }
VENDREL_BUILTIN(CdSetTrackPosition) { cd::SetTrackPosition(ToInt(args[0])); }
VENDREL_BUILTIN(CdOpenDoor) { cd::OpenDoor(); }
VENDREL_BUILTIN(CdCloseDoor) { cd::CloseDoor(); }

// Returns MciCommand's string reply to the game unchanged.
VENDREL_BUILTIN(MciCommandFunction) { result.SetString(MciCommand(ArgString(args[0]))); }

// Each row gives the name games call, the argument count and the handler; the count has to cover
// every args[] index the handler reads, e.g. sound_3d_set_sound_cone reads args[0..6], so 7.
static const code::FunctionTableRow kSoundFunctions[] = {
    {"sound_play", 1, SoundPlay},
    {"sound_loop", 1, SoundLoop},
    {"sound_stop", 1, SoundStop},
    {"sound_stop_all", 0, SoundStopAll},
    {"sound_isplaying", 1, SoundIsPlaying},
    {"sound_volume", 2, SoundVolume},
    {"sound_fade", 3, SoundFade},
    {"sound_pan", 2, SoundPan},
    {"sound_background_tempo", 1, SoundBackgroundTempo},
    {"sound_global_volume", 1, SoundGlobalVolume},
    {"sound_set_search_directory", 1, SoundSetSearchDirectory},
    {"sound_effect_set", 2, SoundEffectSet},
    {"sound_effect_chorus", 8, SoundEffectChorus},
    {"sound_effect_compressor", 7, SoundEffectCompressor},
    {"sound_effect_echo", 6, SoundEffectEcho},
    {"sound_effect_flanger", 8, SoundEffectFlanger},
    {"sound_effect_gargle", 3, SoundEffectGargle},
    {"sound_effect_equalizer", 4, SoundEffectEqualizer},
    {"sound_effect_reverb", 5, SoundEffectReverb},
    {"sound_3d_set_sound_position", 4, Sound3dSetSoundPosition},
    {"sound_3d_set_sound_velocity", 4, Sound3dSetSoundVelocity},
    {"sound_3d_set_sound_distance", 3, Sound3dSetSoundDistance},
    {"sound_3d_set_sound_cone", 7, Sound3dSetSoundCone},
    {"cd_init", 0, CdInit},
    {"cd_present", 0, CdPresent},
    {"cd_number", 0, CdNumber},
    {"cd_playing", 0, CdPlaying},
    {"cd_paused", 0, CdPaused},
    {"cd_track", 0, CdTrack},
    {"cd_length", 0, CdLength},
    {"cd_track_length", 1, CdTrackLength},
    {"cd_position", 0, CdPosition},
    {"cd_track_position", 0, CdTrackPosition},
    {"cd_play", 2, CdPlay},
    {"cd_stop", 0, CdStop},
    {"cd_pause", 0, CdPause},
    {"cd_resume", 0, CdResume},
    {"cd_set_position", 1, CdSetPosition},
    {"cd_set_track_position", 1, CdSetTrackPosition},
    {"cd_open_door", 0, CdOpenDoor},
    {"cd_close_door", 0, CdCloseDoor},
    {"MCI_command", 1, MciCommandFunction},
};

}  // namespace

// Adds every row of the table to the function registry in one call.
void RegisterSoundFunctions() { code::RegisterFamily(kSoundFunctions); }

}  // namespace vendrel::sound
