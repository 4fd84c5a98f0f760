/*
 * Builds a deterministic game of generated sprite frames and WAV sounds, then wraps its serialized
 * data in a game file. GenerateLargeGame draws every frame and sound from one Noise sequence in a
 * fixed order, so each call gives the same game; reordering the loops or changing how often Next
 * is called changes every later value. GameFileBytes writes zero padding up to kContainerOffset
 * before the container.
 */
#include "bench/load/game_generator.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "runner/container.h"

namespace vendrel::bench {
namespace {

constexpr int kSprites = 20;
constexpr int kFramesPerSprite = 100;
constexpr int kFrameSize = 96;
constexpr int kSounds = 12;
constexpr int kSoundRate = 44100;
constexpr int kSoundSeconds = 12;

// A small, fixed pseudo-random sequence (xorshift).
class Noise {
 public:
  // Setting the low bit keeps the state odd and so nonzero; an all-zero xorshift state would stay
  // zero forever.
  explicit Noise(uint32_t seed) : state_(seed | 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  uint32_t state_;
};

// A shaded disk that moves with the frame over a transparent ground, with
// a few bits of noise in every colour.
runner::CBitmap32 Frame(int sprite, int frame, Noise& noise) {
  runner::CBitmap32 image;
  image.width = image.height = kFrameSize;
  image.pixels.resize(size_t(kFrameSize) * kFrameSize);
  // The centre circles 20 pixels around the middle as the frame number grows: frame 0 puts it at
  // (68, 48), since kFrameSize / 2 is 48 and cos 0 is 1.
  const double centre_x = kFrameSize / 2 + 20 * std::cos(frame * 0.1);
  const double centre_y = kFrameSize / 2 + 20 * std::sin(frame * 0.1);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const double dx = x - centre_x, dy = y - centre_y;
      const double distance = std::sqrt(dx * dx + dy * dy);
      uint32_t pixel = 0;
      // Only pixels inside the disk call Next, so how much noise a frame uses depends on how many
      // pixels lie within 40 of the centre.
      if (distance < 40) {
        const uint32_t bits = noise.Next();
        // Each channel adds up to 15 of noise and wraps with & 255; for example, distance 10,
        // sprite 1 and low bits 3 give 160 + 7 + 3 = 170.
        const uint32_t red = (uint32_t(200 - distance * 4) + sprite * 7 + (bits & 15)) & 255;
        const uint32_t green = (uint32_t(x * 2 + y) + ((bits >> 4) & 15)) & 255;
        const uint32_t blue = (uint32_t(frame * 3 + y * 2) + ((bits >> 8) & 15)) & 255;
        // Pixels inside the disk get a full top byte; pixels outside stay 0.
        pixel = 0xFF000000u | red << 16 | green << 8 | blue;
      }
      image.pixels[size_t(y) * kFrameSize + size_t(x)] = pixel;
    }
  }
  return image;
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  // Least significant byte first, the byte order WAV fields use.
  for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A 16-bit stereo WAV file: a chord with noise.
std::vector<uint8_t> Sound(int index, Noise& noise) {
  const uint32_t frames = kSoundRate * kSoundSeconds;
  const uint32_t data_bytes = frames * 4;
  std::vector<uint8_t> wav;
  wav.reserve(44 + data_bytes);
  const char* header = "RIFF";
  wav.insert(wav.end(), header, header + 4);
  // The RIFF size counts what follows this field: 36 header bytes plus the samples.
  Append32(wav, 36 + data_bytes);
  for (const char* tag : {"WAVE", "fmt "}) wav.insert(wav.end(), tag, tag + 4);
  Append32(wav, 16);
  Append32(wav, 1 | 2 << 16);  // PCM, two channels
  Append32(wav, kSoundRate);
  // Byte rate: 4 bytes per frame, two channels of 16 bits each.
  Append32(wav, kSoundRate * 4);
  Append32(wav, 4 | 16 << 16);  // block align, bits per sample
  wav.insert(wav.end(), {'d', 'a', 't', 'a'});
  Append32(wav, data_bytes);
  // The pitch cycles through five values: index 0 gives 110 Hz, index 4 gives 550 Hz, and index 5
  // is back to 110.
  const double base = 110.0 * (1 + index % 5);
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = double(i) / kSoundRate;
    const double tone = std::sin(2 * M_PI * base * t) + 0.5 * std::sin(2 * M_PI * base * 1.5 * t);
    for (int channel = 0; channel < 2; ++channel) {
      // The tone peaks at 1.5 times 8000, which is 12000, and the noise adds between -256 and 255,
      // so samples stay within 16 bits.
      const int sample = int(tone * 8000) + int(noise.Next() % 512) - 256;
      wav.push_back(uint8_t(sample & 255));
      wav.push_back(uint8_t((sample >> 8) & 255));
    }
  }
  return wav;
}

}  // namespace

runner::GameData GenerateLargeGame() {
  runner::GameData game;
  Noise noise(2024);
  for (int s = 0; s < kSprites; ++s) {
    auto sprite = std::make_unique<resources::CSprite>();
    sprite->width = sprite->height = kFrameSize;
    for (int f = 0; f < kFramesPerSprite; ++f) sprite->frames.push_back(Frame(s, f, noise));
    sprite->bbox_right = sprite->bbox_bottom = kFrameSize - 1;
    game.resources.sprites.Add(std::move(sprite), "spr_large_" + std::to_string(s));
  }
  for (int s = 0; s < kSounds; ++s) {
    auto sound = std::make_unique<resources::CSound>();
    sound->kind = resources::kSoundNormal;
    sound->file_type = ".wav";
    sound->file_name = "sound" + std::to_string(s) + ".wav";
    sound->data = Sound(s, noise);
    game.resources.sounds.Add(std::move(sound), "snd_large_" + std::to_string(s));
  }
  // A game needs one room to start in.
  game.resources.rooms.Add(std::make_unique<resources::CRoom>(), "room_first");
  // The start order names room 0, the only room added.
  game.resources.room_order.rooms = {0};
  return game;
}

std::vector<uint8_t> GameFileBytes(const runner::GameData& game) {
  runner::Container container;
  container.library.name = "library.dll";
  container.game_data = runner::WriteGameData(game);
  runner::CStream out;
  std::vector<uint8_t> padding(runner::kContainerOffset, 0);
  out.WriteBytes(padding.data(), padding.size());
  runner::WriteContainer(out, container);
  return std::move(out.MutableBytes());
}

}  // namespace vendrel::bench
