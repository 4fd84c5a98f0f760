/*
 * Turns a sound file held in memory into float samples and drives a FluidSynth synthesizer for
 * MIDI. DetectAudioFileKind picks a kind from the leading bytes, falling back to the extension.
 * DecodeAudio then hands PCM containers to libsndfile through memory callbacks and MPEG audio to
 * mpg123, which is fed the whole buffer at once; both fill DecodedAudio with interleaved samples
 * of at most two channels. MIDI is not decoded here: StandardMidiData pulls the Standard MIDI
 * bytes out of a bare or RIFF-wrapped file, and MidiSynth sends events to FluidSynth.
 * MidiSynth::Create loads the FluidSynth functions first, so the function table is bound before
 * any MidiSynth method runs.
 */
#include "platform/audio_decoders.h"

#include <fluidsynth.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/files.h"
#include "platform/library_functions.h"

namespace vendrel::platform {

namespace {

// Strips one leading dot and lower-cases the rest, so ".MP3" and "mp3" both give "mp3"; the cast
// to unsigned char keeps tolower defined for bytes above 127.
std::string LowerExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string lower(extension);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The size check comes before the compare, so a short buffer fails instead of being read past its
// end: a 10-byte buffer cannot match "RMID" at offset 8.
bool StartsWith(std::span<const uint8_t> bytes, size_t offset, const char* magic) {
  size_t length = std::strlen(magic);
  return bytes.size() >= offset + length && std::memcmp(bytes.data() + offset, magic, length) == 0;
}

// An MPEG audio frame header: 11 sync bits, a valid version, layer, bit rate
// and sample rate.
bool LooksLikeMpegFrame(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  // Version 1, layer 0, bit-rate index 15 and sample-rate index 3 are reserved or invalid; for FF
  // FB 90 64 the fields are version 3, layer 1, bit-rate index 9 and rate index 0, so the frame is
  // accepted.
  int version = (bytes[1] >> 3) & 3;
  int layer = (bytes[1] >> 1) & 3;
  int bitrate = bytes[2] >> 4;
  int rate = (bytes[2] >> 2) & 3;
  return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

// ---- libsndfile over a memory block -------------------------------------

struct MemoryFile {
  // The span only views the caller's bytes, so they must outlive the SNDFILE reading through it;
  // position is the cursor shared by the seek, read and tell callbacks.
  std::span<const uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

// Seeks from the start, the cursor or the end as whence says, then clamps into [0, size]: with 100
// bytes, SEEK_END -10 lands on 90 and SEEK_CUR +20 from 95 stops at 100.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? file->position
                    : whence == SEEK_END ? sf_count_t(file->bytes.size())
                                         : 0;
  file->position = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(file->bytes.size()));
  return file->position;
}

// Copies at most what remains after the cursor: at 90 of 100 a request for 20 returns 10, and at
// the end it returns 0.
sf_count_t MemoryRead(void* destination, sf_count_t count, void* user) {
  auto* file = static_cast<MemoryFile*>(user);
  sf_count_t available = sf_count_t(file->bytes.size()) - file->position;
  sf_count_t n = std::clamp<sf_count_t>(count, 0, available);
  if (n > 0) std::memcpy(destination, file->bytes.data() + file->position, size_t(n));
  file->position += n;
  return n;
}

// Refuses every byte; the file is opened for reading only.
sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

// Fills [out] with interleaved floats from any format libsndfile recognises; returns false, with
// the reason in [error], when the data cannot be opened or yields no samples.
bool DecodeWithSndfile(std::span<const uint8_t> bytes, DecodedAudio& out, std::string* error) {
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  MemoryFile file{bytes, 0};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (sf == nullptr) {
    if (error) *error = sf_strerror(nullptr);
    return false;
  }
  // Rejected before the read buffer is sized, since that size is scaled by the channel count.
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(sf);
    if (error) *error = "no audio channels";
    return false;
  }
  // Integer formats read as floats in [-1, 1).
  sf_command(sf, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  const int source_channels = info.channels;
  // Channels after the second are dropped, not mixed in: for a 6-channel file, frame f contributes
  // the chunk samples at f*6 and f*6+1.
  const int channels = std::min(source_channels, 2);
  out.sample_rate = info.samplerate;
  out.channels = channels;
  out.samples.clear();
  // The reserve only avoids regrowth; the loop below reads until no frames come back, whatever
  // info.frames said.
  if (info.frames > 0) out.samples.reserve(size_t(info.frames) * size_t(channels));
  // Holds 4096 whole interleaved frames of every source channel, which is the unit sf_readf_float
  // writes.
  std::vector<float> chunk(size_t(4096) * size_t(source_channels));
  for (;;) {
    sf_count_t frames = sf_readf_float(sf, chunk.data(), 4096);
    if (frames <= 0) break;
    for (sf_count_t f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        out.samples.push_back(chunk[size_t(f) * size_t(source_channels) + size_t(c)]);
  }
  sf_close(sf);
  // A header without sample data counts as failure, so a true result never comes with an empty
  // DecodedAudio.
  if (out.samples.empty()) {
    if (error) *error = "the file holds no samples";
    return false;
  }
  return true;
}

// ---- mpg123 ---------------------------------------------------------------

bool InitMpg123() {
  // Function-local static: mpg123_init runs once per process, and every later call reuses its
  // result.
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

// sample_rate 0 below marks that no stream format has been seen yet.
bool DecodeWithMpg123(std::span<const uint8_t> bytes, DecodedAudio& out, std::string* error) {
  if (!InitMpg123()) {
    if (error) *error = "mpg123 failed to start";
    return false;
  }
  int result = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &result);
  if (mh == nullptr) {
    if (error) *error = "mpg123 failed to start";
    return false;
  }
  // Keeps mpg123 from printing its own messages.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Always stereo floats at the stream's own rate: mono frames are doubled.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  // Every rate the library supports is allowed, but only with stereo float output, so mpg123
  // converts channels and encoding and never the rate.
  for (size_t i = 0; i < rate_count; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
  out.samples.clear();
  out.channels = 2;
  out.sample_rate = 0;
  // The whole buffer is fed at once, so a later MPG123_NEED_MORE means the data has run out.
  bool ok = mpg123_open_feed(mh) == MPG123_OK &&
            mpg123_feed(mh, bytes.data(), bytes.size()) == MPG123_OK;
  std::vector<float> chunk(8192);
  while (ok) {
    size_t done = 0;
    result = mpg123_read(mh, chunk.data(), chunk.size() * sizeof(float), &done);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      // A later change of rate would need resampling; the first one holds.
      if (out.sample_rate == 0) out.sample_rate = int(rate);
    }
    // Appended before the result is examined, so samples read together with MPG123_DONE or
    // NEED_MORE are kept; done counts bytes, hence the division.
    out.samples.insert(out.samples.end(), chunk.begin(),
                       chunk.begin() + std::ptrdiff_t(done / sizeof(float)));
    if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      // A damaged frame ends decoding; what came before it is kept.
      break;
    }
  }
  mpg123_delete(mh);
  // Drops a lone trailing sample so the vector holds whole stereo frames.
  if (out.samples.size() % 2 != 0) out.samples.pop_back();
  // A sample_rate still at 0 means no stream format was ever reported.
  if (out.sample_rate <= 0 || out.samples.empty()) {
    if (error) *error = "not a decodable MP3 stream";
    return false;
  }
  return true;
}

// ---- FluidSynth -------------------------------------------------------------

// The FluidSynth functions used here.
#define VENDREL_FLUIDSYNTH_FUNCTIONS(X) \
  X(new_fluid_settings) \
  X(delete_fluid_settings) \
  X(fluid_settings_setint) \
  X(fluid_settings_setnum) \
  X(new_fluid_synth) \
  X(delete_fluid_synth) \
  X(fluid_set_log_function) \
  X(fluid_synth_sfload) \
  X(fluid_synth_pin_preset) \
  X(fluid_synth_noteon) \
  X(fluid_synth_noteoff) \
  X(fluid_synth_key_pressure) \
  X(fluid_synth_cc) \
  X(fluid_synth_program_change) \
  X(fluid_synth_channel_pressure) \
  X(fluid_synth_pitch_bend) \
  X(fluid_synth_sysex) \
  X(fluid_synth_all_notes_off) \
  X(fluid_synth_all_sounds_off) \
  X(fluid_synth_system_reset) \
  X(fluid_synth_write_float) \
  X(fluid_synth_get_active_voice_count)

struct FluidSynthFunctions {
// Each listed name becomes a member pointer typed from the library's own declaration, null until
// bound.
#define VENDREL_DECLARE(name) decltype(&::name) name = nullptr;
  VENDREL_FLUIDSYNTH_FUNCTIONS(VENDREL_DECLARE)
#undef VENDREL_DECLARE
};

// FluidSynth, once LoadFluidSynth found all of it.
const FluidSynthFunctions* fluidsynth = nullptr;

// Opens FluidSynth when the first MIDI piece is played (it is not linked,
// see platform/library_functions.h). False, with the reason in [error],
// when it is missing.
bool LoadFluidSynth(std::string* error) {
  // The flag and the failure text persist, so the library is looked for only once and every later
  // call gets the same reason.
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    // Static so the library handle and the bound pointers outlive the lambda that fills them.
    static LibraryFunctions library(VENDREL_SONAME_FLUIDSYNTH);
    static FluidSynthFunctions functions;
// Binds each member by its symbol name; a missing symbol shows up in library.Error(), which is
// checked next.
#define VENDREL_BIND(name) library.Bind(functions.name, #name);
    VENDREL_FLUIDSYNTH_FUNCTIONS(VENDREL_BIND)
#undef VENDREL_BIND
    if (!library.Error().empty()) {
      failure = "the MIDI synthesizer FluidSynth is missing: " + library.Error();
      return;
    }
    // Its messages would go to the terminal; failures are reported by us.
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      functions.fluid_set_log_function(level, nullptr, nullptr);
    // Set only after every symbol is bound, so a non-null fluidsynth means the whole table can be
    // called.
    fluidsynth = &functions;
  });
  if (fluidsynth == nullptr && error != nullptr) *error = failure;
  return fluidsynth != nullptr;
}

}  // namespace

AudioFileKind DetectAudioFileKind(std::span<const uint8_t> bytes, std::string_view extension) {
  // Tested before the PCM signatures, because an RMID file also starts with "RIFF" and would
  // otherwise go to libsndfile.
  if (StartsWith(bytes, 0, "MThd") || (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "RMID")))
    return AudioFileKind::Midi;
  if (StartsWith(bytes, 0, "RIFF") || StartsWith(bytes, 0, "OggS") || StartsWith(bytes, 0, "fLaC") ||
      StartsWith(bytes, 0, "FORM") || StartsWith(bytes, 0, ".snd") || StartsWith(bytes, 0, "RF64"))
    return AudioFileKind::Pcm;
  if (StartsWith(bytes, 0, "ID3") || LooksLikeMpegFrame(bytes)) return AudioFileKind::Mp3;
  // The extension decides only when no content signature matched.
  std::string ext = LowerExtension(extension);
  if (ext == "mp3" || ext == "mp2" || ext == "mpga") return AudioFileKind::Mp3;
  if (ext == "mid" || ext == "midi" || ext == "rmi") return AudioFileKind::Midi;
  if (ext == "wav" || ext == "ogg" || ext == "flac" || ext == "aif" || ext == "aiff" || ext == "au" ||
      ext == "oga")
    return AudioFileKind::Pcm;
  return AudioFileKind::Unknown;
}

bool DecodeAudio(std::span<const uint8_t> bytes, std::string_view extension, DecodedAudio& out,
                 std::string* error) {
  switch (DetectAudioFileKind(bytes, extension)) {
    case AudioFileKind::Pcm:
      return DecodeWithSndfile(bytes, out, error);
    case AudioFileKind::Mp3:
      return DecodeWithMpg123(bytes, out, error);
    case AudioFileKind::Midi:
      if (error) *error = "MIDI files are played by the synthesizer";
      return false;
    case AudioFileKind::Unknown:
      // libsndfile recognises many headerless-looking formats by content.
      if (DecodeWithSndfile(bytes, out, nullptr)) return true;
      if (error) *error = "unknown sound file format";
      return false;
  }
  return false;
}

// Returns the whole buffer when it already starts with "MThd", the body of the "data" chunk for a
// RIFF RMID file, and an empty span otherwise.
std::span<const uint8_t> StandardMidiData(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, 0, "MThd")) return bytes;
  if (!(StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "RMID"))) return {};
  // Chunks start after the 12-byte RIFF header; each has a 4-byte id and a little-endian 32-bit
  // length, and an odd body is followed by one pad byte.
  size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    uint32_t length = uint32_t(bytes[offset + 4]) | uint32_t(bytes[offset + 5]) << 8 |
                      uint32_t(bytes[offset + 6]) << 16 | uint32_t(bytes[offset + 7]) << 24;
    size_t body = offset + 8;
    size_t available = bytes.size() - body;
    // A data chunk whose declared length runs past the buffer is cut to the bytes present.
    if (StartsWith(bytes, offset, "data")) return bytes.subspan(body, std::min<size_t>(length, available));
    if (length > available) break;
    // A chunk at 12 with length 5 has its body at 20, and the next chunk starts at 20 + 5 + 1 =
    // 26.
    offset = body + length + (length & 1);
  }
  return {};
}

std::string GeneralMidiSoundFontPath() {
  // A non-empty variable overrides the search; if it names a missing file the result is empty and
  // the standard locations are not tried.
  if (const char* configured = std::getenv("VENDREL_SOUNDFONT"); configured && *configured)
    return FileExists(configured) ? configured : std::string();
  // Tried in order; the first existing file wins.
  for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"})
    if (FileExists(path)) return path;
  return {};
}

struct MidiSynth::State {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int font_id = -1;
  // Frees in reverse order of creation; a State exists only after LoadFluidSynth succeeded, so
  // fluidsynth is set here.
  ~State() {
    if (synth) fluidsynth->delete_fluid_synth(synth);
    if (settings) fluidsynth->delete_fluid_settings(settings);
  }
};

std::unique_ptr<MidiSynth> MidiSynth::Create(int sample_rate, std::string* error) {
  // The font is checked before the library is loaded, so a missing font is reported even when
  // FluidSynth is present.
  std::string font = GeneralMidiSoundFontPath();
  if (font.empty()) {
    if (error != nullptr) *error = "no General MIDI sound font is installed";
    return nullptr;
  }
  if (!LoadFluidSynth(error)) return nullptr;
  auto state = std::make_unique<State>();
  // On any failure, state is destroyed on return, freeing whatever settings or synth had been
  // made.
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error = reason;
    return nullptr;
  };
  state->settings = fluidsynth->new_fluid_settings();
  if (!state->settings) return fail("FluidSynth failed to start");
  fluidsynth->fluid_settings_setnum(state->settings, "synth.sample-rate", double(sample_rate));
  // Only the one thread that owns the synth calls it; no locks needed.
  fluidsynth->fluid_settings_setint(state->settings, "synth.threadsafe-api", 0);
  // Only the samples of presets in use are read: a General MIDI font loaded
  // whole takes some 150 MB. The player keeps those of its piece loaded
  // beforehand (KeepPreset), so the audio thread does not read the font.
  fluidsynth->fluid_settings_setint(state->settings, "synth.dynamic-sample-loading", 1);
  fluidsynth->fluid_settings_setint(state->settings, "synth.cpu-cores", 1);
  fluidsynth->fluid_settings_setnum(state->settings, "synth.gain", 0.4);
  state->synth = fluidsynth->new_fluid_synth(state->settings);
  if (!state->synth) return fail("FluidSynth failed to start");
  // Loaded with preset reset on; font_id is kept so that KeepPreset can name this font.
  state->font_id = fluidsynth->fluid_synth_sfload(state->synth, font.c_str(), 1);
  if (state->font_id == FLUID_FAILED) return fail("the sound font " + font + " cannot be read");
  std::unique_ptr<MidiSynth> result(new MidiSynth());
  result->state_ = std::move(state);
  return result;
}

MidiSynth::~MidiSynth() = default;

void MidiSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  fluid_synth_t* s = state_->synth;
  // The low nibble of the status byte is the channel and the high nibble the message kind.
  int channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x80:
      fluidsynth->fluid_synth_noteoff(s, channel, data1);
      break;
    case 0x90:
      // A note-on with velocity 0 counts as a note-off, as MIDI defines.
      if (data2 == 0)
        fluidsynth->fluid_synth_noteoff(s, channel, data1);
      else
        fluidsynth->fluid_synth_noteon(s, channel, data1, data2);
      break;
    case 0xA0:
      fluidsynth->fluid_synth_key_pressure(s, channel, data1, data2);
      break;
    case 0xB0:
      fluidsynth->fluid_synth_cc(s, channel, data1, data2);
      break;
    case 0xC0:
      fluidsynth->fluid_synth_program_change(s, channel, data1);
      break;
    case 0xD0:
      fluidsynth->fluid_synth_channel_pressure(s, channel, data1);
      break;
    case 0xE0:
      // Two 7-bit bytes form the 14-bit bend value, low byte first: data1 0 and data2 64 give
      // 8192, the centre.
      fluidsynth->fluid_synth_pitch_bend(s, channel, data1 | (data2 << 7));
      break;
    // System messages (0xF0 and up) are ignored here; SysEx goes through SendSysEx.
    default:
      break;
  }
}

void MidiSynth::SendSysEx(const uint8_t* data, int length) {
  // Lengths of zero or less are dropped; no response buffer is passed.
  if (length > 0)
    fluidsynth->fluid_synth_sysex(state_->synth, reinterpret_cast<const char*>(data), length, nullptr, nullptr,
                      nullptr, 0);
}

bool MidiSynth::KeepPreset(int bank, int program) {
  return fluidsynth->fluid_synth_pin_preset(state_->synth, state_->font_id, bank, program) == FLUID_OK;
}

// Channel -1 addresses every channel.
void MidiSynth::AllNotesOff() { fluidsynth->fluid_synth_all_notes_off(state_->synth, -1); }

// Unlike AllNotesOff, this stops every voice at once, release phases included.
void MidiSynth::AllSoundsOff() { fluidsynth->fluid_synth_all_sounds_off(state_->synth, -1); }

void MidiSynth::Reset() { fluidsynth->fluid_synth_system_reset(state_->synth); }

void MidiSynth::Render(float* left, float* right, int frames) {
  // Writes [frames] floats into each of two separate buffers at offset 0 with stride 1, so left
  // and right are not interleaved.
  fluidsynth->fluid_synth_write_float(state_->synth, frames, left, 0, 1, right, 0, 1);
}

// True while any voice is active, including notes still in their release.
bool MidiSynth::Sounding() const { return fluidsynth->fluid_synth_get_active_voice_count(state_->synth) > 0; }

}  // namespace vendrel::platform
