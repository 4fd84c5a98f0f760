// Keeps N particles alive in one particle system and times, per frame, the
// update alone and the update followed by clearing, drawing the system and
// presenting the frame, through the particle system the game's part_*
// functions drive, the real device and presentation. Prints per N and case
//   "vendrel <update|frame> <N> <median ms per frame> <processor ms per frame>
//    <frames> <live particles>"
// run.sh runs the same work with LÖVE's ParticleSystem and prints the ratios.
//
// The workload, the same in love/main.lua: particles of the disk shape at a
// quarter size (16 by 16 pixels) live 50 steps; a stream emits N / 50 per
// step anywhere in the 800 by 600 window, so that N live after 50 steps;
// speed 1 to 3 pixels a step in any direction, gravity 0.05 pixels a step
// downwards, orientation 0 to 360 turning 2 degrees a step, colour from
// orange to blue over the life and alpha 1, 0.5, 0.
//
// Usage: bench_particles [FRAMES] [N...]   (default 30 frames after the 50
//                                          steps that fill the system;
//                                          N 10000 100000)
//        bench_particles --png FILE        writes the disk shape's image as
//                                          a PNG file, for LÖVE
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "interpreter/random.h"
#include "particles/draw.h"
#include "particles/shapes.h"
#include "particles/system.h"
#include "particles/types.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/window.h"

using namespace vendrel;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLife = 50;
constexpr int kDiskShape = 1;

int WritePng(const char* path) {
  const std::vector<uint8_t> alpha = particles::ShapeAlpha(kDiskShape);
  platform::PngPixels png;
  png.width = png.height = particles::kShapeSize;
  for (uint8_t a : alpha) png.bytes.insert(png.bytes.end(), {255, 255, 255, a});
  std::vector<uint8_t> file;
  std::string error;
  if (!platform::EncodePng(png, platform::PngFormat::Rgba, file, error) ||
      !platform::WriteFileAtomically(path, file.data(), file.size())) {
    std::fprintf(stderr, "bench_particles: cannot write %s %s\n", path, error.c_str());
    return 1;
  }
  return 0;
}

// The system of the workload with its stream; filled by kLife steps.
std::unique_ptr<particles::CParticleSystem> MakeSystem(int count) {
  particles::DestroyAllTypes();
  const int type = particles::CreateType();
  particles::RParticleType& t = *particles::FindType(type);
  t.shape = kDiskShape;
  t.size_min = t.size_max = 0.25;
  t.life_min = t.life_max = kLife;
  t.speed_min = 1;
  t.speed_max = 3;
  t.direction_max = 360;
  t.gravity_amount = 0.05;
  t.gravity_direction = 270;
  t.orientation_max = 360;
  t.orientation_increment = 2;
  t.color_kind = particles::kColorTwo;
  t.color[0] = 0x0080FF;  // orange
  t.color[1] = 0xFF4000;  // blue
  t.alpha[0] = 1;
  t.alpha[1] = 0.5;
  t.alpha[2] = 0;
  auto system = std::make_unique<particles::CParticleSystem>();
  const int emitter = system->emitters.Create();
  particles::REmitter& e = *system->emitters.Find(emitter);
  e.x_max = kWidth;
  e.y_max = kHeight;
  e.stream_type = type;
  e.stream_number = count / kLife;
  for (int step = 0; step < kLife; ++step) system->Update();
  return system;
}

double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times [frames] runs of [frame] and prints the line of [kind].
template <typename Frame>
void Time(const char* kind, int count, int frames, const particles::CParticleSystem& system,
          Frame frame) {
  std::vector<double> times;
  const double processor_start = ProcessorMs();
  for (int f = 0; f < frames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  const double processor = (ProcessorMs() - processor_start) / frames;
  std::printf("vendrel %s %d %.3f %.3f %d %zu\n", kind, count, Median(times), processor, frames,
              system.particles.Count());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--png") == 0) return WritePng(argv[2]);
  int frames = argc > 1 ? std::atoi(argv[1]) : 30;
  if (frames <= 0) frames = 30;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i)
    if (int n = std::atoi(argv[i]); n > 0) counts.push_back(n);
  if (counts.empty()) counts = {10000, 100000};

  std::string error;
  platform::WindowOptions options;
  options.caption = "bench_particles";
  options.width = kWidth;
  options.height = kHeight;
  std::unique_ptr<platform::Window> window = platform::Window::Create(options, &error);
  if (!window) {
    std::fprintf(stderr, "bench_particles: no window: %s\n", error.c_str());
    return 1;
  }
  if (!graphics::CreateDevice(*window, kWidth, kHeight, false)) {
    std::fprintf(stderr, "bench_particles: no drawing device\n");
    return 1;
  }
  graphics::ResetDrawState();
  interp::SeedRandom(1);

  for (int count : counts) {
    std::unique_ptr<particles::CParticleSystem> system = MakeSystem(count);
    Time("update", count, frames, *system, [&] { system->Update(); });
    auto frame = [&] {
      system->Update();
      graphics::BeginScene();
      graphics::DrawClear(0);
      particles::DrawSystem(*system);
      graphics::EndFrameAndPresent();
    };
    for (int f = 0; f < 5; ++f) frame();  // warm-up: textures, shaders
    Time("frame", count, frames, *system, frame);
  }
  particles::DestroyAllTypes();
  graphics::DestroyDevice();
  return 0;
}
