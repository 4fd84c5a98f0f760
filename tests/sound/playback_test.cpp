// Playing, looping, stopping and the level controls of the engine, measured
// on rendered sound.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound_engine.h"
#include "sound_test_support.h"

namespace vendrel::sound {
namespace {

using namespace testing;

// The ramp starts after 300 silent frames, so frame i of the second render is ramp frame i. The
// mono source must appear unchanged in both channels. The last 200 frames run past the sound's end
// and must be zero. FramesRendered counts both renders: 300 + 1200 = 1500.
TEST(Playback, StartsAndStopsAtTheRightSample) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Ramp(1000)), ".wav", 0);
  ASSERT_GE(s, 0);
  RenderFrames(engine, 300);  // silence before
  engine.Play(s, false);
  EXPECT_TRUE(engine.IsPlaying(s));
  Stereo out = RenderFrames(engine, 1200);
  std::vector<float> ramp = Ramp(1000);
  for (size_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(out.L(i), ramp[i]) << "frame " << i;
    ASSERT_EQ(out.R(i), ramp[i]) << "frame " << i;
  }
  for (size_t i = 1000; i < 1200; ++i) ASSERT_EQ(out.L(i), 0.0f) << "frame " << i;
  EXPECT_FALSE(engine.IsPlaying(s));
  EXPECT_EQ(engine.FramesRendered(), 1500u);
}

// Stopping a 5000-frame sound after 100 frames must silence the very next render. A later Play
// restarts from frame 0, so its first frame is 0.25 again rather than continuing from frame 100.
TEST(Playback, StopEndsTheSoundAtTheNextRender) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Constant(5000, 0.25f)), ".wav", 0);
  engine.Play(s, false);
  Stereo first = RenderFrames(engine, 100);
  EXPECT_EQ(first.L(99), 0.25f);
  engine.Stop(s);
  // The game sees the stop at once, before the mixer has run.
  EXPECT_FALSE(engine.IsPlaying(s));
  Stereo second = RenderFrames(engine, 100);
  EXPECT_EQ(Peak(second.samples), 0.0);
  // Playing again after a stop starts from the beginning.
  engine.Play(s, false);
  EXPECT_TRUE(engine.IsPlaying(s));
  EXPECT_EQ(RenderFrames(engine, 1).L(0), 0.25f);
}

// Over 1050 frames of a 100-frame ramp, output frame i must equal ramp[i % 100], so frame 1049
// reads ramp[49] with no gap or repeated frame at a wrap. Stop then silences the loop.
TEST(Playback, LoopRepeatsSeamlesslyUntilStopped) {
  SoundEngine engine(kRate);
  std::vector<float> ramp = Ramp(100);
  int s = engine.LoadFromMemory(FloatWav(ramp), ".wav", 0);
  engine.Play(s, true);
  Stereo out = RenderFrames(engine, 1050);
  for (size_t i = 0; i < 1050; ++i) ASSERT_EQ(out.L(i), ramp[i % 100]) << "frame " << i;
  EXPECT_TRUE(engine.IsPlaying(s));
  engine.Stop(s);
  EXPECT_EQ(Peak(RenderFrames(engine, 200).samples), 0.0);
  EXPECT_FALSE(engine.IsPlaying(s));
}

// The second Play comes 500 frames into the first, and the render starts at that moment. Frames
// 0–499 hold both voices (0.25 + 0.25 = 0.5). Frames 500–999 hold only the second, since the first
// has played its 1000 frames. Frame 1000 holds neither.
TEST(Playback, PlaysOfOneSoundOverlapAndAdd) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Constant(1000, 0.25f)), ".wav", 0);
  engine.Play(s, false);
  RenderFrames(engine, 500);
  engine.Play(s, false);
  Stereo out = RenderFrames(engine, 1100);
  EXPECT_EQ(out.L(0), 0.5f);  // both
  EXPECT_EQ(out.L(499), 0.5f);
  EXPECT_EQ(out.L(500), 0.25f);  // the first has ended
  EXPECT_EQ(out.L(999), 0.25f);
  EXPECT_EQ(out.L(1000), 0.0f);
}

// The buffer is interleaved: each frame pushes a left value of 0.5, then a right value of -0.25.
TEST(Playback, StereoSoundsKeepTheirChannels) {
  SoundEngine engine(kRate);
  std::vector<float> frames;
  for (int i = 0; i < 100; ++i) frames.insert(frames.end(), {0.5f, -0.25f});
  int s = engine.LoadFromMemory(FloatWav(frames, 2), ".wav", 0);
  engine.Play(s, false);
  Stereo out = RenderFrames(engine, 100);
  EXPECT_EQ(out.L(50), 0.5f);
  EXPECT_EQ(out.R(50), -0.25f);
}

// The upper-case ".WAV" extension is still accepted. An amplitude of 16384 is half of 16-bit full
// scale, so the converted tone must measure 0.5. Sound just before kRate frames and silence from
// kRate + 2 show that the length was rescaled to one output second.
TEST(Playback, SixteenBitFilesAtOtherRatesAreConverted) {
  SoundEngine engine(kRate);
  // 100 Hz at 22050 Hz, one second: it must still last one second and
  // sound at 100 Hz.
  std::vector<int16_t> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = int16_t(std::lround(16384 * std::sin(2 * std::numbers::pi * 100 * double(i) / 22050)));
  int s = engine.LoadFromMemory(Pcm16Wav(samples, 1, 22050), ".WAV", 0);
  ASSERT_GE(s, 0);
  engine.Play(s, false);
  Stereo out = RenderFrames(engine, kRate + 100);
  std::vector<float> left = out.Left();
  EXPECT_NEAR(ZeroCrossingFrequency(left, 0, kRate), 100.0, 0.5);
  EXPECT_NEAR(ToneAmplitude(left, 100, 0, kRate), 0.5, 0.01);
  EXPECT_GT(Peak(left, kRate - 200, kRate - 1), 0.1);
  EXPECT_EQ(Peak(left, kRate + 2), 0.0);
}

// Each of these fails with -1 and leaves nothing behind, so EntryCount stays 0: a RIFF/WAVE header
// cut short after 14 bytes, an empty buffer, and kind 3.
TEST(Playback, UndecodableDataGivesNoEntry) {
  SoundEngine engine(kRate);
  std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 9, 9};
  EXPECT_EQ(engine.LoadFromMemory(junk, ".wav", 0), -1);
  EXPECT_EQ(engine.LoadFromMemory({}, ".wav", 0), -1);
  // A memory image cannot go to the media player.
  EXPECT_EQ(engine.LoadFromMemory(FloatWav(Constant(10, 0.1f)), ".wav", 3), -1);
  EXPECT_EQ(engine.EntryCount(), 0);
}

// Samples decoded elsewhere (the sound of a video) play as they are, in
// their channels; none, or a media-player entry, give no entry.
TEST(Playback, DecodedSamplesMakeAnEntry) {
  SoundEngine engine(kRate);
  platform::DecodedAudio audio;
  audio.sample_rate = kRate;
  audio.channels = 2;
  audio.samples = {0.5f, -0.25f, 0.5f, -0.25f, 0.5f, -0.25f};
  // Kind 3 is refused here as well, and so is audio with no samples.
  EXPECT_EQ(engine.AddDecoded(audio, 3), -1);
  EXPECT_EQ(engine.AddDecoded(platform::DecodedAudio(), 0), -1);
  const int s = engine.AddDecoded(audio, 0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(engine.EntryKind(s), 0);
  engine.Play(s, false);
  Stereo out = RenderFrames(engine, 4);
  // Six interleaved samples in two channels make three frames, so frame 2 is the last with sound
  // and frame 3 is silent.
  EXPECT_EQ(out.L(2), 0.5f);
  EXPECT_EQ(out.R(2), -0.25f);
  EXPECT_EQ(out.L(3), 0.0f);
}

// Entries 1 and 0 are freed in that order, but the next two loads take 0 and then 1: the lowest
// free slot goes first. Entry 2 is still held, so the fourth load gets the new slot 3.
TEST(Playback, FreedEntriesAreReusedFirstFreeFirst) {
  SoundEngine engine(kRate);
  std::vector<uint8_t> wav = FloatWav(Constant(10, 0.1f));
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", 0), 0);
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", 0), 1);
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", 0), 2);
  engine.Play(1, true);
  engine.Free(1);
  engine.Free(0);
  EXPECT_FALSE(engine.InUse(0));
  // A freed entry reports kind -1.
  EXPECT_EQ(engine.EntryKind(1), -1);
  // The kind passed at load is stored, so slot 0 now reports kind 1.
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", 1), 0);
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", 0), 1);
  EXPECT_EQ(engine.EntryKind(0), 1);
  EXPECT_EQ(engine.LoadFromMemory(wav, ".wav", -1), 3);
  EXPECT_EQ(engine.EntryKind(3), 0);  // unknown kinds play as normal sounds
  // The freed looping sound is silent.
  EXPECT_EQ(Peak(RenderFrames(engine, 100).samples), 0.0);
  // Operations on free or missing entries do nothing.
  engine.Play(7, false);
  engine.Stop(-1);
  engine.SetVolume(9, 0, 0.5);
  EXPECT_FALSE(engine.IsPlaying(7));
}

// Music is kind 1 and the effect kind 0. With music_a, the level is 0.125 + 0.5 = 0.625. Starting
// music_b stops music_a and gives 0.25 + 0.5 = 0.75, while the effect keeps playing.
TEST(Playback, MusicReplacesMusicButNormalSoundsOverlap) {
  SoundEngine engine(kRate);
  int music_a = engine.LoadFromMemory(FloatWav(Constant(100, 0.125f)), ".wav", 1);
  int music_b = engine.LoadFromMemory(FloatWav(Constant(100, 0.25f)), ".wav", 1);
  int effect = engine.LoadFromMemory(FloatWav(Constant(100, 0.5f)), ".wav", 0);
  engine.Play(music_a, true);
  engine.Play(effect, true);
  EXPECT_EQ(RenderFrames(engine, 10).L(5), 0.625f);
  engine.Play(music_b, true);
  EXPECT_FALSE(engine.IsPlaying(music_a));
  EXPECT_TRUE(engine.IsPlaying(music_b));
  EXPECT_TRUE(engine.IsPlaying(effect));
  EXPECT_EQ(RenderFrames(engine, 10).L(5), 0.75f);
  // The same music started again replaces itself rather than doubling.
  engine.Play(music_b, true);
  EXPECT_EQ(RenderFrames(engine, 10).L(5), 0.75f);
  engine.StopAll();
  EXPECT_FALSE(engine.IsPlaying(music_b));
  EXPECT_FALSE(engine.IsPlaying(effect));
  EXPECT_EQ(Peak(RenderFrames(engine, 10).samples), 0.0);
}

// The pan value is pan × 10000, held to ±10000. The far channel is scaled by 10^(-|value| / 2000);
// for example 5000 gives 10^-2.5. At the ends the far channel must be silent within 1e-6, below
// the 10^-5 the formula alone would give.
TEST(Playback, PanAttenuatesTheFarChannel) {
  struct Case {
    double pan;
    int value;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 1, 1},
      {-1, -10000, 1, 0},
      {1, 10000, 0, 1},
      {0.5, 5000, std::pow(10.0, -2.5), 1},     // far side 50 dB down
      {-0.1, -1000, 1, std::pow(10.0, -0.5)},   // 10 dB
      {3, 10000, 0, 1},                         // held at the ends
  };
  for (const Case& c : cases) {
    SoundEngine engine(kRate);
    int s = engine.LoadFromMemory(FloatWav(Constant(100, 0.5f)), ".wav", 0);
    engine.SetPan(s, c.pan);
    EXPECT_EQ(engine.PanValue(s), c.value) << c.pan;
    engine.Play(s, false);
    Stereo out = RenderFrames(engine, 10);
    EXPECT_NEAR(out.L(5), 0.5 * c.left, 1e-6) << c.pan;
    EXPECT_NEAR(out.R(5), 0.5 * c.right, 1e-6) << c.pan;
  }
}

// The value is (volume - 1) × 9600 hundredths of a decibel, and the gain is 10^(value / 2000). For
// example 0.75 gives -2400 and a gain of 10^-1.2, and 0 gives -9600, which is -96 dB.
TEST(Playback, VolumeIsAttenuationInHundredthsOfADecibel) {
  struct Case {
    double volume;
    int value;
    double gain;
  };
  const Case cases[] = {
      {1, 0, 1},
      {0.5, -4800, std::pow(10.0, -2.4)},
      {0.75, -2400, std::pow(10.0, -1.2)},
      {0, -9600, std::pow(10.0, -4.8)},
      {1.5, 4800, 1},  // sent unclamped, but the level stops at 0 dB
  };
  for (const Case& c : cases) {
    SoundEngine engine(kRate);
    int s = engine.LoadFromMemory(FloatWav(Constant(100, 0.5f)), ".wav", 0);
    engine.SetVolume(s, 0, c.volume);
    EXPECT_EQ(engine.VolumeValue(s), c.value) << c.volume;
    engine.Play(s, false);
    EXPECT_NEAR(RenderFrames(engine, 10).L(5), 0.5 * c.gain, 1e-6) << c.volume;
  }
}

// The middle argument of SetVolume is the fade time, and the test treats 1000 as one second.
// During the fade the attenuation falls linearly with the frame count, and afterwards it holds at
// the target.
TEST(Playback, FadeFollowsALinearDecibelCurve) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Constant(3 * kRate, 0.5f)), ".wav", 0);
  engine.Play(s, false);
  engine.SetVolume(s, 1000, 0.0);  // to -96 dB over one second
  Stereo out = RenderFrames(engine, 2 * kRate);
  for (size_t frame : {size_t(0), size_t(4410), size_t(11025), size_t(22050), size_t(33075), size_t(44099)}) {
    // The attenuation reached at this frame: halfway through the second it is -4800, so the
    // expected level is 0.5 × 10^-2.4.
    double mb = -9600.0 * double(frame) / kRate;
    EXPECT_NEAR(out.L(frame), 0.5 * std::pow(10.0, mb / 2000), 1e-5) << "frame " << frame;
  }
  EXPECT_NEAR(out.L(kRate + 1000), 0.5 * std::pow(10.0, -4.8), 1e-7);

  // A new fade starts from the level reached, not from the old target.
  engine.SetVolume(s, 0, 1.0);
  engine.SetVolume(s, 500, 0.5);  // 0 -> -4800 over 22050 frames
  RenderFrames(engine, 11025);   // half way: -2400
  engine.SetVolume(s, 500, 1.0);  // back up from -2400 to 0
  Stereo back = RenderFrames(engine, 22050);
  // The new fade starts at -2400 (10^-1.2). Halfway up it reaches -1200, hence 10^-0.6, and at its
  // end it reaches 0 dB.
  EXPECT_NEAR(back.L(0), 0.5 * std::pow(10.0, -1.2), 1e-5);
  EXPECT_NEAR(back.L(11025), 0.5 * std::pow(10.0, -0.6), 1e-5);
  EXPECT_NEAR(back.L(22049), 0.5, 1e-4);
}

// A factor of 2 reads the 441 Hz sine twice as fast: it sounds at 882 Hz and ends after kRate/2
// frames. A factor of 0.5 gives 220.5 Hz and would need 2·kRate frames, so the sound is still
// playing after one second.
TEST(Playback, FrequencyChangesPitchAndLength) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Sine(kRate, 441, 0.5f)), ".wav", 0);
  engine.SetFrequency(s, 2.0);
  engine.Play(s, false);
  std::vector<float> left = RenderFrames(engine, kRate).Left();
  EXPECT_NEAR(ZeroCrossingFrequency(left, 0, kRate / 2 - 10), 882.0, 1.0);
  EXPECT_NEAR(ToneAmplitude(left, 882, 0, kRate / 2), 0.5, 0.01);
  // Twice as fast: over after half the frames.
  EXPECT_EQ(Peak(left, kRate / 2 + 1), 0.0);
  EXPECT_FALSE(engine.IsPlaying(s));

  engine.SetFrequency(s, 0.5);
  engine.Play(s, false);
  left = RenderFrames(engine, kRate).Left();
  EXPECT_NEAR(ZeroCrossingFrequency(left, 0, kRate), 220.5, 0.5);
  EXPECT_TRUE(engine.IsPlaying(s));
}

TEST(Playback, PitchChangesGoOnFromWhereTheSoundWas) {
  // Frames are read one for one at the output rate, two for one an octave
  // up, and one for one again from where the octave left off.
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    SoundEngine engine(kRate);
    const std::vector<float> ramp = Ramp(1000);
    std::vector<float> samples;
    for (float value : ramp) {
      samples.push_back(value);
      if (stereo) samples.push_back(-value);
    }
    int s = engine.LoadFromMemory(FloatWav(samples, stereo ? 2 : 1), ".wav", 0);
    engine.Play(s, true);
    Stereo first = RenderFrames(engine, 300);
    engine.SetFrequency(s, 2.0);
    Stereo octave = RenderFrames(engine, 50);
    engine.SetFrequency(s, 1.0);
    Stereo again = RenderFrames(engine, 1000);
    for (size_t i = 0; i < 300; ++i) ASSERT_EQ(first.L(i), ramp[i]) << i;
    // During the octave, output frame i reads ramp[300 + 2i], so 50 frames use up 100 source
    // frames and leave the position at 400.
    for (size_t i = 0; i < 50; ++i) ASSERT_EQ(octave.L(i), ramp[300 + 2 * i]) << i;
    for (size_t i = 0; i < 1000; ++i) {
      // The modulo follows the loop's wrap: output frame 600 reads ramp[0].
      ASSERT_EQ(again.L(i), ramp[(400 + i) % 1000]) << i;
      // A mono source repeats its value on the right channel. A stereo source keeps its own,
      // negated, right channel.
      ASSERT_EQ(again.R(i), stereo ? -ramp[(400 + i) % 1000] : ramp[(400 + i) % 1000]) << i;
    }
  }
}

// The value is 1000 - 11000 × (1 - volume), held to [-10000, 1000]. For example 0.95 gives 450 and
// 0.5 gives -4500; volumes of 2, 0 and -1 land on the limits. The expected gain is measured from
// the top value.
TEST(Playback, MasterVolumeValuesAndLevel) {
  struct Case {
    double volume;
    int value;
  };
  const Case cases[] = {{1, 1000}, {0.95, 450}, {2, 1000}, {0.5, -4500}, {0, -10000}, {-1, -10000}};
  for (const Case& c : cases) {
    SoundEngine engine(kRate);
    engine.SetMasterVolume(c.volume);
    EXPECT_EQ(engine.MasterVolumeValue(), c.value) << c.volume;
    int s = engine.LoadFromMemory(FloatWav(Constant(100, 0.5f)), ".wav", 0);
    engine.Play(s, false);
    // The top value plays sounds at their recorded level.
    double gain = std::pow(10.0, (c.value - 1000) / 2000.0);
    EXPECT_NEAR(RenderFrames(engine, 10).L(5), 0.5 * gain, 1e-6) << c.volume;
  }
}

// The tempo is held to the range [0.01, 100]: 0 and -3 become 0.01, and 1000 becomes 100.
TEST(Playback, TempoIsHeldWithinItsRange) {
  SoundEngine engine(kRate);
  const std::pair<double, double> cases[] = {{0, 0.01}, {1, 1}, {2.5, 2.5}, {1000, 100}, {-3, 0.01}};
  for (auto [tempo, sent] : cases) {
    engine.SetTempo(tempo);
    EXPECT_EQ(engine.TempoValue(), sent) << tempo;
  }
}

// Two voices of 0.75 add up to 1.5, and the mix is clipped to 1.0.
TEST(Playback, OutputIsClippedToFullScale) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Constant(100, 0.75f)), ".wav", 0);
  engine.Play(s, false);
  engine.Play(s, false);
  Stereo out = RenderFrames(engine, 10);
  EXPECT_EQ(out.L(3), 1.0f);
}

// Each Play of the looping sound asks for a new voice, but only kMaxVoices can sound, so the sum
// is 0.001 × kMaxVoices. A single Stop of the entry silences every one of its voices.
TEST(Playback, EveryVoiceBusyTheOldestGivesWay) {
  SoundEngine engine(kRate);
  int s = engine.LoadFromMemory(FloatWav(Constant(1000, 0.001f)), ".wav", 0);
  for (int i = 0; i < kMaxVoices + 10; ++i) engine.Play(s, true);
  Stereo out = RenderFrames(engine, 10);
  EXPECT_NEAR(out.L(0), 0.001 * kMaxVoices, 1e-5);
  EXPECT_TRUE(engine.IsPlaying(s));
  engine.Stop(s);
  EXPECT_EQ(Peak(RenderFrames(engine, 10).samples), 0.0);
}

}  // namespace
}  // namespace vendrel::sound
