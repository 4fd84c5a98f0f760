// The SDL2_mixer side of bench/sound, and the sounds both sides play.
//
//   bench_sdl_mixer write DIR
//     writes the eight looping tones DIR/tone0.wav .. tone7.wav (stereo,
//     44,100 Hz, 1 to 2.75 s long, each its own pitch, quiet enough that
//     64 of them do not clip);
//   bench_sdl_mixer mix DIR SECONDS
//     loads them with Mix_LoadWAV and plays each on eight channels, looping
//     (64 voices), then mixes SECONDS of sound as fast as it can and prints
//     "sdl_mixer <processor ms> <wall ms>" for the mixing alone.
//
// SDL2_mixer only mixes from inside an audio device's callback. This
// program defines the SDL audio device functions SDL2_mixer calls, so that
// Mix_OpenAudio hands its callback here instead of to a device, and calls it
// block after block: the same mixing code a game using SDL2_mixer runs,
// without a device's pacing.
#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/audio_out.h"

namespace {

constexpr int kRate = 44100;
constexpr int kTones = 8;
constexpr int kVoices = 64;
constexpr int kBlockFrames = 1024;

SDL_AudioCallback g_callback = nullptr;
void* g_callback_data = nullptr;

std::string TonePath(const std::string& folder, int tone) {
  return folder + "/tone" + std::to_string(tone) + ".wav";
}

int WriteTones(const std::string& folder) {
  for (int tone = 0; tone < kTones; ++tone) {
    const int frames = kRate + tone * kRate / 4;
    const double pitch = 220.0 * std::pow(2.0, tone / 12.0);
    std::vector<float> samples(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      const float value = float(0.012 * std::sin(2 * M_PI * pitch * i / kRate));
      samples[size_t(i) * 2] = value;
      samples[size_t(i) * 2 + 1] = 0.5f * value;
    }
    vendrel::platform::WavFileWriter wav;
    if (!wav.Open(TonePath(folder, tone), kRate) || !wav.Write(samples.data(), frames) ||
        !wav.Finish()) {
      std::fprintf(stderr, "bench_sdl_mixer: cannot write %s\n", TonePath(folder, tone).c_str());
      return 1;
    }
  }
  return 0;
}

double ProcessorMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int Mix(const std::string& folder, double seconds) {
  if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, kBlockFrames) != 0 || g_callback == nullptr) {
    std::fprintf(stderr, "bench_sdl_mixer: Mix_OpenAudio failed: %s\n", Mix_GetError());
    return 1;
  }
  std::vector<Mix_Chunk*> chunks;
  for (int tone = 0; tone < kTones; ++tone) {
    Mix_Chunk* chunk = Mix_LoadWAV(TonePath(folder, tone).c_str());
    if (chunk == nullptr) {
      std::fprintf(stderr, "bench_sdl_mixer: %s\n", Mix_GetError());
      return 1;
    }
    chunks.push_back(chunk);
  }
  Mix_AllocateChannels(kVoices);
  for (int voice = 0; voice < kVoices; ++voice) Mix_PlayChannel(voice, chunks[size_t(voice % kTones)], -1);
  if (Mix_Playing(-1) != kVoices) {
    std::fprintf(stderr, "bench_sdl_mixer: %d voices play, not %d\n", Mix_Playing(-1), kVoices);
    return 1;
  }

  std::vector<float> block(size_t(kBlockFrames) * 2);
  const long blocks = std::lround(seconds * kRate / kBlockFrames);
  const double processor_start = ProcessorMs();
  const auto wall_start = std::chrono::steady_clock::now();
  for (long i = 0; i < blocks; ++i)
    g_callback(g_callback_data, reinterpret_cast<Uint8*>(block.data()), int(block.size() * sizeof(float)));
  const double wall_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
  const double processor_ms = ProcessorMs() - processor_start;
  std::printf("sdl_mixer %.1f %.1f\n", processor_ms, wall_ms);

  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  return 0;
}

}  // namespace

// The audio device SDL2_mixer opens: none, only its callback kept.
extern "C" {
SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int) {
  g_callback = desired->callback;
  g_callback_data = desired->userdata;
  if (obtained != nullptr) {
    *obtained = *desired;
    obtained->size = Uint32(desired->samples) * desired->channels * (SDL_AUDIO_BITSIZE(desired->format) / 8);
  }
  return 2;
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID, int) {}
void SDL_LockAudioDevice(SDL_AudioDeviceID) {}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID) {}
void SDL_CloseAudioDevice(SDL_AudioDeviceID) { g_callback = nullptr; }
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) return WriteTones(argv[2]);
  if (command == "mix" && argc == 4) return Mix(argv[2], std::atof(argv[3]));
  std::fprintf(stderr, "usage: bench_sdl_mixer write DIR | mix DIR SECONDS\n");
  return 2;
}
