/*
 * Mixes sound on the audio thread: commands posted by the game thread are applied at the start of
 * each Render call, then the active buses are rendered block by block and summed into clamped
 * stereo output. Each Voice plays its bus's SoundData, either PCM resampled with Hermite
 * interpolation or a MIDI sequence stepped through the bus's synthesizer in 64-frame slices.
 * Active buses form an intrusive linked list, and a bus leaves it once it has no voices, gave no
 * input and stayed quiet longer than its effect chain's tail. Objects the mixer stops using go
 * back through the retired queue, drained with TakeRetired.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace vendrel::sound {

namespace {

// Commands beyond this wait in the engine (SoundEngine::Post); the queue is
// made whole at start-up, so it is kept small.
constexpr size_t kCommandCapacity = 1024;
// When this queue is full, ApplyCommands stalls rather than drop an object.
constexpr size_t kRetiredCapacity = 8192;
// At 44100 Hz a 64-frame slice is about 1.45 ms, the timing grain of MIDI events.
constexpr int kMidiSlice = 64;  // MIDI events take effect on these boundaries
// Metres per second, matched by the distance factor that scales velocities in PlaceSpatial.
constexpr double kSpeedOfSound = 343.3;
// exp(mb * this) turns hundredths of a decibel into an amplitude: -600 gives exp(-0.69), about
// 0.501, the same as 10^(-600/2000).
constexpr double kLn10Over2000 = 2.302585092994046 / 2000.0;

// Flushes denormal floats to zero while it lives: reverb and filter tails
// would otherwise slow the audio thread down as they fade.
class DenormalGuard {
 public:
  DenormalGuard() {
#if defined(__SSE__)
    saved_ = _mm_getcsr();
    // 0x8040 sets the MXCSR bits for flush-to-zero (bit 15) and denormals-are-zero (bit 6).
    _mm_setcsr(saved_ | 0x8040);  // flush to zero, denormals are zero
#endif
  }
  ~DenormalGuard() {
#if defined(__SSE__)
    // Restoring the saved word limits the changed mode to the span of one Render call.
    _mm_setcsr(saved_);
#endif
  }
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;

 private:
  unsigned saved_ = 0;
};

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// 4-point cubic Hermite interpolation; gives y0 exactly at t = 0.
inline float Hermite(float ym1, float y0, float y1, float y2, float t) {
  // These Catmull-Rom coefficients also give exactly y1 at t = 1, so adjacent frames join without
  // a step.
  float c1 = 0.5f * (y1 - ym1);
  float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
  float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
  return ((c3 * t + c2) * t + c1) * t + y0;
}

}  // namespace

// Both queues get their full capacity here, so pushing and popping later never allocates on the
// audio thread.
Mixer::Mixer(int sample_rate)
    : rate_(sample_rate),
      commands_(kCommandCapacity),
      retired_(kRetiredCapacity),
      player_(BusKind::Player, nullptr) {}

Mixer::~Mixer() = default;

// Game-thread side of the retired queue; null once it is empty.
void* Mixer::TakeRetired() {
  void* object = nullptr;
  return retired_.TryPop(object) ? object : nullptr;
}

// The refused command stays at the head and is retried on the next Render, so commands are never
// reordered or lost.
void Mixer::ApplyCommands() {
  while (const MixCommand* command = commands_.Peek()) {
    if (!Apply(*command)) break;  // the retired queue is full: go on next time
    commands_.Pop();
  }
}

// Pushes the bus onto the front of the active list; resetting the quiet count makes its tail timer
// start afresh.
void Mixer::Activate(Bus* bus) {
  if (bus->active_) return;
  bus->active_ = true;
  bus->quiet_frames_ = 0;
  bus->next_active_ = active_;
  active_ = bus;
}

// Returns false only when the command must wait for room in the retired queue.
bool Mixer::Apply(const MixCommand& c) {
  Bus* bus = c.bus;
  using Op = MixCommand::Op;
  // An object goes back to the game thread only once the mixer is done
  // with it, as the game thread may delete it at once; so there must be
  // room to send it back before the command starts.
  bool returns_object = c.op == Op::RemoveBus || c.op == Op::RetireData || c.op == Op::SetChain;
  // The test comes before any change, so a command is never half applied.
  if (returns_object && retired_.Full()) return false;
  switch (c.op) {
    case Op::RemoveBus: {
      StopVoicesOf(bus);
      // Walking by pointer-to-link unlinks the head and inner buses alike.
      for (Bus** link = &active_; *link; link = &(*link)->next_active_) {
        if (*link == bus) {
          *link = bus->next_active_;
          break;
        }
      }
      bus->active_ = false;
      retired_.TryPush(bus);
      break;
    }
    case Op::Play:
      if (bus->kind_ == BusKind::Music) {
        // Background music: the new piece replaces whatever music plays.
        for (Voice& voice : voices_)
          if (voice.bus && voice.bus->kind_ == BusKind::Music) EndVoice(voice, true);
      }
      StartVoice(bus, c.flag);
      break;
    case Op::Stop:
      StopVoicesOf(bus);
      break;
    case Op::SetVolume:
      // A fade in progress continues from the level it has reached.
      bus->ramp_from_ = LevelAt(bus, now_);
      bus->target_mb_ = c.value[0];
      bus->ramp_start_ = now_;
      // A negative count becomes 0, making ramp_end_ equal ramp_start_, which LevelAt treats as an
      // immediate change.
      bus->ramp_end_ = now_ + uint64_t(std::max<int64_t>(c.count, 0));
      break;
    case Op::SetPan:
      bus->pan_left_ = float(c.value[0]);
      bus->pan_right_ = float(c.value[1]);
      break;
    case Op::SetFrequency:
      bus->frequency_ = c.value[0];
      break;
    case Op::SetMasterGain:
      master_gain_ = float(c.value[0]);
      break;
    case Op::SetTempo:
      tempo_ = c.value[0];
      break;
    case Op::SetChain: {
      EffectChain* old = bus->chain_;
      bus->chain_ = static_cast<EffectChain*>(c.object);
      // The replaced chain is retired only after the bus stops pointing at it.
      if (old) retired_.TryPush(old);
      break;
    }
    case Op::SetEffectParams:
      // Parameters reach only the first unit of that effect in the chain, and nothing when the bus
      // has no chain.
      if (bus->chain_)
        if (EffectUnit* unit = bus->chain_->First(c.effect)) unit->SetParams(c.params);
      break;
    case Op::SetPosition:
      bus->source_.position = {c.value[0], c.value[1], c.value[2]};
      break;
    case Op::SetVelocity:
      bus->source_.velocity = {c.value[0], c.value[1], c.value[2]};
      break;
    case Op::SetDistance:
      bus->source_.min_distance = c.value[0];
      bus->source_.max_distance = c.value[1];
      break;
    case Op::SetCone:
      bus->source_.cone_orientation = {c.value[0], c.value[1], c.value[2]};
      bus->source_.inside_angle = c.value[3];
      bus->source_.outside_angle = c.value[4];
      bus->source_.outside_volume = c.value[5];
      break;
    case Op::SetListener:
      listener_ = c.listener;
      break;
    case Op::PlayerPlay:
      StopVoicesOf(&player_);
      // The old piece's synthesizer is silenced before data_ is replaced, so its hanging notes
      // cannot keep sounding.
      if (player_.data_ && player_.data_->IsMidi()) player_.data_->synth->AllSoundsOff();
      player_.data_ = static_cast<const SoundData*>(c.object);
      StartVoice(&player_, c.flag);
      break;
    case Op::PlayerStop:
      StopVoicesOf(&player_);
      if (player_.data_ && player_.data_->IsMidi()) player_.data_->synth->AllSoundsOff();
      break;
    case Op::RetireData:
      // Stops the player first if it is using this data, so retired data is never referenced
      // again.
      if (player_.data_ == c.object) {
        StopVoicesOf(&player_);
        player_.data_ = nullptr;
      }
      retired_.TryPush(c.object);
      break;
  }
  return true;
}

// Empty data still counts as one ended play, so anyone watching ended_ sees the play finish.
void Mixer::StartVoice(Bus* bus, bool loop) {
  const SoundData* data = bus->data_;
  bool playable = data && (data->IsMidi() ? data->midi.end_tick() > 0 || !data->midi.events().empty()
                                          : data->pcm.Frames() > 0);
  if (!playable) {
    bus->ended_.fetch_add(1, std::memory_order_release);
    return;
  }
  Voice* slot = nullptr;
  for (Voice& voice : voices_)
    if (!voice.bus) {
      slot = &voice;
      break;
    }
  // With no free voice, the one with the lowest serial, the oldest started, is ended with its
  // notes released.
  if (!slot) {
    // Every voice is busy: the oldest one gives way.
    slot = &voices_[0];
    for (Voice& voice : voices_)
      if (voice.serial < slot->serial) slot = &voice;
    EndVoice(*slot, true);
  }
  // Checked before the slot is filled, so only other voices of this bus count.
  if (data->IsMidi()) {
    bool shared = false;
    for (const Voice& voice : voices_)
      if (voice.bus == bus) shared = true;
    // A piece starting alone on its synthesizer starts from power-on state.
    if (!shared) data->synth->Reset();
  }
  *slot = Voice{};
  slot->bus = bus;
  slot->loop = loop;
  slot->serial = next_serial_++;
  ++bus->voices_;
  Activate(bus);
}

// held is a 2048-bit map, 16 channels by 128 notes at channel * 128 + note: index 1000 sends a
// note-off on channel 7 for note 104.
void Mixer::EndVoice(Voice& voice, bool release_notes) {
  Bus* bus = voice.bus;
  if (!bus) return;
  if (release_notes && bus->data_ && bus->data_->IsMidi()) {
    platform::MidiSynth& synth = *bus->data_->synth;
    for (int word = 0; word < 32; ++word) {
      for (uint64_t bits = voice.held[word]; bits; bits &= bits - 1) {
        int index = word * 64 + std::countr_zero(bits);
        synth.Send(uint8_t(0x80 | (index >> 7)), uint8_t(index & 0x7F), 0);
      }
    }
  }
  voice.bus = nullptr;
  --bus->voices_;
  // ended_ is bumped with release order so game-thread readers can see a play has finished.
  bus->ended_.fetch_add(1, std::memory_order_release);
}

void Mixer::StopVoicesOf(Bus* bus) {
  for (Voice& voice : voices_)
    if (voice.bus == bus) EndVoice(voice, true);
}

// out is interleaved stereo of [frames] frames, mixed in blocks of at most kMixBlock and clamped
// to -1..1.
void Mixer::Render(float* out, int frames) {
  DenormalGuard guard;
  ApplyCommands();
  int done = 0;
  while (done < frames) {
    int n = std::min(kMixBlock, frames - done);
    RenderBlock(mix_left_, mix_right_, n);
    float* o = out + 2 * size_t(done);
    for (int i = 0; i < n; ++i) {
      o[2 * i] = std::clamp(mix_left_[i], -1.0f, 1.0f);
      o[2 * i + 1] = std::clamp(mix_right_[i], -1.0f, 1.0f);
    }
    done += n;
  }
}

void Mixer::RenderBlock(float* left, float* right, int frames) {
  std::memset(left, 0, sizeof(float) * size_t(frames));
  std::memset(right, 0, sizeof(float) * size_t(frames));

  for (Bus* bus = active_; bus; bus = bus->next_active_) {
    std::memset(bus->left_, 0, sizeof(float) * size_t(frames));
    std::memset(bus->right_, 0, sizeof(float) * size_t(frames));
    // Spatial gains and Doppler are worked out once per block, before any voice uses them.
    if (bus->kind_ == BusKind::Spatial) PlaceSpatial(bus);
  }
  for (Voice& voice : voices_)
    if (voice.bus && voice.bus->data_ && !voice.bus->data_->IsMidi()) MixPcmVoice(voice, frames);

  for (Bus** link = &active_; *link;) {
    Bus* bus = *link;
    bool had_input = bus->voices_ > 0;
    // A MIDI bus keeps rendering after its voices end while the synthesizer still sounds, so
    // release tails finish.
    if (bus->data_ && bus->data_->IsMidi() && (bus->voices_ > 0 || bus->data_->synth->Sounding())) {
      RunMidiBus(bus, frames);
      had_input = true;
    }
    // The player bus bypasses master gain.
    FinishBus(bus, left, right, frames, bus->kind_ != BusKind::Player);
    bus->quiet_frames_ = had_input ? 0 : bus->quiet_frames_ + uint64_t(frames);
    uint64_t tail = bus->chain_ ? bus->chain_->TailFrames() : 0;
    // With a chain tail of 22050 frames, the bus stays active for over 22050 silent frames after
    // its last input, letting reverb and echo die out.
    if (bus->voices_ == 0 && !had_input && bus->quiet_frames_ > tail) {
      bus->active_ = false;
      *link = bus->next_active_;
    } else {
      link = &bus->next_active_;
    }
  }
  now_ += uint64_t(frames);
  frames_rendered_.store(now_, std::memory_order_release);
}

// step is stored frames per output frame: a 22050 Hz sound at 44100 Hz with frequency and Doppler
// 1 gives 0.5.
void Mixer::MixPcmVoice(Voice& voice, int frames) {
  Bus* bus = voice.bus;
  const platform::DecodedAudio& pcm = bus->data_->pcm;
  const int64_t length = int64_t(pcm.Frames());
  const int channels = pcm.channels;
  const float* samples = pcm.samples.data();
  double step = double(pcm.sample_rate) / rate_ * bus->frequency_ * bus->doppler_;
  // A negative or NaN step becomes 0 and the cap is 64, so one output frame never skips more than
  // 64 stored frames.
  if (!(step > 0)) step = 0;
  step = std::min(step, 64.0);
  if (step == 1.0 && length > 0 && voice.position == std::floor(voice.position)) {
    AddWholeFrames(voice, frames);
    return;
  }
  // Past the end, a looping voice wraps and others read silence; index -1 reads the last frame
  // when looping, else 0.
  auto sample = [&](int64_t index, int channel) -> float {
    if (index >= length) {
      if (!voice.loop) return 0.0f;
      index %= length;
    }
    if (index < 0) return voice.loop ? samples[size_t(length - 1) * size_t(channels) + size_t(channel)] : 0.0f;
    return samples[size_t(index) * size_t(channels) + size_t(channel)];
  };
  for (int i = 0; i < frames; ++i) {
    if (voice.position >= double(length)) {
      if (!voice.loop) {
        EndVoice(voice, false);
        return;
      }
      // fmod keeps the fractional part, so a loop does not lose its sub-frame phase.
      voice.position = std::fmod(voice.position, double(length));
    }
    int64_t index = int64_t(voice.position);
    float t = float(voice.position - double(index));
    float l, r;
    // A whole position reads the stored frame directly, matching what Hermite gives at t = 0.
    if (t == 0.0f) {
      l = samples[size_t(index) * size_t(channels)];
      r = channels > 1 ? samples[size_t(index) * size_t(channels) + 1] : l;
    } else {
      l = Hermite(sample(index - 1, 0), sample(index, 0), sample(index + 1, 0), sample(index + 2, 0), t);
      r = channels > 1 ? Hermite(sample(index - 1, 1), sample(index, 1), sample(index + 1, 1),
                                 sample(index + 2, 1), t)
                       : l;
    }
    bus->left_[i] += l;
    bus->right_[i] += r;
    voice.position += step;
  }
  // Ends the voice as soon as it passes the end, not on the next block.
  if (voice.position >= double(length) && !voice.loop) EndVoice(voice, false);
}

// The common case of MixPcmVoice: a sound at the output rate from a whole
// position, so that each output frame is one stored frame as it is. The
// frames are added a run at a time, up to the end of the data or the block.
void Mixer::AddWholeFrames(Voice& voice, int frames) {
  // With 1000 frames, index 990 and a 256-frame block, a looping voice adds a run of 10, wraps to
  // 0, then adds 246.
  Bus* bus = voice.bus;
  const platform::DecodedAudio& pcm = bus->data_->pcm;
  const int64_t length = int64_t(pcm.Frames());
  const bool stereo = pcm.channels > 1;
  int64_t index = int64_t(voice.position);
  for (int done = 0; done < frames;) {
    if (index >= length) {
      if (!voice.loop) {
        voice.position = double(index);
        EndVoice(voice, false);
        return;
      }
      index %= length;
    }
    const int run = int(std::min<int64_t>(frames - done, length - index));
    float* left = bus->left_ + done;
    float* right = bus->right_ + done;
    if (stereo) {
      const float* source = pcm.samples.data() + size_t(index) * 2;
      for (int i = 0; i < run; ++i) {
        left[i] += source[2 * i];
        right[i] += source[2 * i + 1];
      }
    } else {
      const float* source = pcm.samples.data() + size_t(index);
      for (int i = 0; i < run; ++i) {
        left[i] += source[i];
        right[i] += source[i];
      }
    }
    done += run;
    index += run;
  }
  voice.position = double(index);
  if (index >= length && !voice.loop) EndVoice(voice, false);
}

// Tempo changes only retime this voice's cursor and are not sent to the synthesizer.
void Mixer::SendMidi(Voice& voice, platform::MidiSynth& synth, const MidiEvent& event,
                     const MidiSequence& sequence) {
  switch (event.kind) {
    case MidiEvent::Kind::Tempo:
      voice.us_per_quarter = event.value;
      break;
    case MidiEvent::Kind::SysEx:
      synth.SendSysEx(sequence.sysex().data() + event.value, int(event.length));
      break;
    case MidiEvent::Kind::Channel: {
      uint8_t type = event.status & 0xF0;
      int index = (event.status & 0x0F) * 128 + event.data1;
      uint64_t bit = uint64_t(1) << (index & 63);
      // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
      if (type == 0x90 && event.data2 > 0) {
        voice.held[index >> 6] |= bit;
      } else if (type == 0x80 || type == 0x90) {
        voice.held[index >> 6] &= ~bit;
      }
      synth.Send(event.status, event.data1, event.data2);
      break;
    }
  }
}

// Moves a MIDI cursor [frames] frames on, sending the events it passes.
// Returns false when a piece that does not loop has ended.
bool Mixer::AdvanceMidi(Voice& voice, const SoundData& data, int frames) {
  const MidiSequence& sequence = data.midi;
  const std::vector<MidiEvent>& events = sequence.events();
  platform::MidiSynth& synth = *data.synth;
  const double end = double(sequence.end_tick());
  double left = frames;
  // Bounds the passes per call; when the bound is reached the voice simply carries on next time.
  for (int guard = 0; guard < 1 << 20; ++guard) {
    double ticks_per_frame =
        (sequence.ticks_per_quarter() > 0
             ? sequence.ticks_per_quarter() * 1e6 / voice.us_per_quarter
             : sequence.ticks_per_second()) *
        tempo_ / rate_;
    double next = voice.next_event < events.size() ? std::min<double>(events[voice.next_event].tick, end) : end;
    // A rate of 0 ticks per frame makes the next event unreachable, so the cursor just stands
    // still.
    double needed = ticks_per_frame > 0 ? (next - voice.tick) / ticks_per_frame : 1e300;
    // (A millionth of a frame absorbs the rounding of the tick arithmetic.)
    if (needed > left + 1e-6) {
      voice.tick += left * ticks_per_frame;
      return true;
    }
    left -= std::max(needed, 0.0);
    voice.tick = next;
    while (voice.next_event < events.size() && events[voice.next_event].tick <= voice.tick)
      SendMidi(voice, synth, events[voice.next_event++], sequence);
    if (voice.next_event >= events.size() && voice.tick >= end) {
      // end <= 0 leaves nothing to loop through, so such a voice ends even when looping.
      if (!voice.loop || end <= 0) return false;
      // Round again from the top; held notes were released by the piece.
      voice.next_event = 0;
      voice.tick = 0;
      // 500000 us per quarter, 120 beats per minute, is the MIDI default tempo each pass restarts
      // with.
      voice.us_per_quarter = 500000;
    }
  }
  return true;
}

// All voices of the bus advance one slice before the synthesizer renders it, so events fall on
// 64-frame boundaries; a finished voice ends with its held notes released.
void Mixer::RunMidiBus(Bus* bus, int frames) {
  const SoundData& data = *bus->data_;
  for (int offset = 0; offset < frames; offset += kMidiSlice) {
    int n = std::min(kMidiSlice, frames - offset);
    for (Voice& voice : voices_)
      if (voice.bus == bus && !AdvanceMidi(voice, data, n)) EndVoice(voice, true);
    data.synth->Render(synth_left_, synth_right_, n);
    for (int i = 0; i < n; ++i) {
      bus->left_[offset + i] += synth_left_[i];
      bus->right_[offset + i] += synth_right_[i];
    }
  }
}

// Gains and pitch factor of a 3D sound for the coming block: distance
// attenuation between the minimum and maximum distance, the cone, the
// direction as left/right balance, and the Doppler shift.
void Mixer::PlaceSpatial(Bus* bus) {
  const Source3D& s = bus->source_;
  const Listener3D& l = listener_;
  Vec3 offset = Sub(s.position, l.position);
  double distance = Length(offset);

  double min_distance = std::max(s.min_distance, 1e-6);
  double clamped = std::clamp(distance, min_distance, std::max(s.max_distance, min_distance));
  double gain = std::pow(min_distance / clamped, l.rolloff_factor);

  // Full level inside half the inner angle, outside_volume beyond half the outer, linear between:
  // with 60 and 120 degrees and -1000, an angle of 45 gets -500.
  if (distance > 1e-9 && (s.inside_angle < 360 || s.outside_angle < 360)) {
    double orientation_length = Length(s.cone_orientation);
    if (orientation_length > 1e-12) {
      // Angle between where the source points and where the listener is.
      double c = -Dot(offset, s.cone_orientation) / (distance * orientation_length);
      double angle = std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / 3.141592653589793;
      double inside = s.inside_angle / 2, outside = std::max(s.outside_angle / 2, inside);
      double mb = 0;
      if (angle >= outside)
        mb = s.outside_volume;
      else if (angle > inside)
        mb = s.outside_volume * (angle - inside) / (outside - inside);
      gain *= std::exp(mb * kLn10Over2000);
    }
  }

  double balance = 0;  // -1 left .. 1 right
  if (distance > 1e-9) {
    Vec3 front = l.front, top = l.top;
    // right = top x front, so balance is the cosine between the offset and the listener's right: 1
    // straight right, -1 straight left.
    Vec3 right = Cross(top, front);
    double right_length = Length(right);
    if (right_length > 1e-12) balance = Dot(offset, right) / (right_length * distance);
  }
  // Equal power across the field, 0 dB on each side straight ahead.
  double theta = (balance + 1) * 3.141592653589793 / 4;
  bus->spatial_left_ = float(gain * std::min(1.0, std::sqrt(2.0) * std::cos(theta)));
  bus->spatial_right_ = float(gain * std::min(1.0, std::sqrt(2.0) * std::sin(theta)));

  // Speeds are taken along the source-to-listener direction; a source approaching at 34.33 m/s
  // gives 343.3 / 308.97, about 1.111; the 0.9c clamp keeps the denominator positive.
  bus->doppler_ = 1;
  if (distance > 1e-9 && l.doppler_factor > 0) {
    // Velocities in units per second; the distance factor makes them metres.
    Vec3 toward = Scale(offset, -1.0 / distance);  // source to listener
    double c = kSpeedOfSound;
    double vs = std::clamp(Dot(s.velocity, toward) * l.distance_factor * l.doppler_factor, -0.9 * c, 0.9 * c);
    double vl = std::clamp(Dot(l.velocity, toward) * l.distance_factor * l.doppler_factor, -0.9 * c, 0.9 * c);
    bus->doppler_ = (c - vl) / (c - vs);
  }
}

// Returns the target once the ramp is over or has no length; otherwise interpolates from
// ramp_from_ by elapsed fraction.
double Mixer::LevelAt(const Bus* bus, uint64_t frame) {
  if (frame >= bus->ramp_end_ || bus->ramp_end_ <= bus->ramp_start_) return bus->target_mb_;
  double t = double(frame - bus->ramp_start_) / double(bus->ramp_end_ - bus->ramp_start_);
  // Linear in decibels, so a fade sounds even.
  return bus->ramp_from_ + (bus->target_mb_ - bus->ramp_from_) * t;
}

// Levels above 0 are capped at 0, so the factor never exceeds 1.0.
float Mixer::VolumeAt(const Bus* bus, uint64_t frame) {
  // Attenuation only: the path cannot amplify.
  return float(std::exp(std::min(LevelAt(bus, frame), 0.0) * kLn10Over2000));
}

// The player bus is summed raw, with no chain, volume, pan or master gain; other buses apply
// chain, pan or spatial gains, master gain and volume.
void Mixer::FinishBus(Bus* bus, float* left, float* right, int frames, bool to_master) {
  float* bl = bus->left_;
  float* br = bus->right_;
  if (bus->kind_ == BusKind::Player) {
    for (int i = 0; i < frames; ++i) {
      left[i] += bl[i];
      right[i] += br[i];
    }
    return;
  }
  if (bus->kind_ == BusKind::Spatial) {
    // A 3D sound is heard from one point: its channels are mixed to one.
    for (int i = 0; i < frames; ++i) bl[i] = br[i] = 0.5f * (bl[i] + br[i]);
  }
  if (bus->chain_) bus->chain_->Process(bl, br, frames);
  float gl = bus->pan_left_, gr = bus->pan_right_;
  if (bus->kind_ == BusKind::Spatial) {
    gl = bus->spatial_left_;
    gr = bus->spatial_right_;
  }
  if (to_master) {
    gl *= master_gain_;
    gr *= master_gain_;
  }
  // Volume is evaluated per frame only while a ramp runs, and once per block otherwise.
  bool ramping = now_ < bus->ramp_end_;
  float volume = VolumeAt(bus, now_);
  for (int i = 0; i < frames; ++i) {
    if (ramping) volume = VolumeAt(bus, now_ + uint64_t(i));
    left[i] += bl[i] * volume * gl;
    right[i] += br[i] * volume * gr;
  }
}

}  // namespace vendrel::sound
