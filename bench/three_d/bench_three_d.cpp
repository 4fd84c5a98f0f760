// Frame time of a 3D scene: 1,000 lit, textured blocks (d3d_draw_block)
// and a model of 100,000 lit, textured triangles (d3d_model_draw), drawn
// through the game's 3D drawing and the real OpenGL device, against a
// minimal OpenGL program of ours (gl_peer.cpp) that draws the very same
// vertices, uploaded once, with the same shader variant in one call: the
// limit of this renderer for this work. Each frame ends by reading one
// pixel back, which waits for the drawing on both sides. Prints
//   "vendrel <median ms>", "peer <median ms>", "ratio <vendrel / peer>"
// A round times FRAMES frames after 3 of warm-up on each side in turn;
// the figures are the medians over ROUNDS rounds of each side's median
// frame time and of their ratio.
//
// Usage: bench_three_d [FRAMES] [ROUNDS]   (default 20 and 3)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/three_d/gl_peer.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/model_3d.h"
#include "graphics/shapes_3d.h"
#include "graphics/texture.h"
#include "graphics/three_d.h"
#include "platform/gl_device.h"
#include "platform/recording_graphics_device.h"
#include "platform/window.h"

using namespace vendrel;

namespace {

constexpr int kWidth = 800, kHeight = 600, kWarmUp = 3;
constexpr int kBlocks = 1000;
constexpr int kModelTriangles = 100000;
constexpr int kTrianglesPerPrimitive = 333;  // 999 vertices, within a primitive's limit

runner::CBitmap32 Checker() {
  runner::CBitmap32 image;
  image.width = image.height = 64;
  image.pixels.resize(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      image.pixels[size_t(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0xFF606060 : 0xFFFFFFFF;
  return image;
}

// A wavy terrain of triangles, recorded as triangle lists.
int TerrainModel() {
  int model = graphics::ModelCreate();
  const int columns = 250;  // 250 by 200 squares, two triangles each
  int in_primitive = kTrianglesPerPrimitive;
  auto height = [](int i, int j) { return 6.0 * std::sin(i * 0.3) * std::cos(j * 0.25); };
  auto vertex = [&](int i, int j) {
    graphics::ModelEntry e;
    e.kind = graphics::kModelVertexNormalTexture;
    e.values = {i * 4.0 - 500, j * 4.0, height(i, j), 0, 0, 1, i / 4.0, j / 4.0, 0, 0};
    graphics::ModelRecord(model, e);
  };
  for (int t = 0; t < kModelTriangles; t += 2) {
    if (in_primitive + 2 > kTrianglesPerPrimitive) {
      if (t > 0) graphics::ModelRecord(model, {graphics::kModelPrimitiveEnd, {}});
      graphics::ModelRecord(model, {graphics::kModelPrimitiveBegin, {graphics::kPrTriangleList}});
      in_primitive = 0;
    }
    int i = (t / 2) % columns, j = (t / 2) / columns;
    vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1);
    vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1);
    in_primitive += 2;
  }
  graphics::ModelRecord(model, {graphics::kModelPrimitiveEnd, {}});
  return model;
}

const graphics::Vec3 kEye{0, -150, 120}, kAt{0, 200, 0}, kUp{0, 0, 1};

void SetUpScene() {
  graphics::Start3D();
  graphics::SetProjectionExt(kEye, kAt, kUp, 60, double(kWidth) / kHeight, 1, 4000);
  graphics::SetLighting(true);
  graphics::LightDefineDirection(0, 1, 1, -1, 0xFFFFFF);
  graphics::LightEnable(0, true);
  graphics::LightDefinePoint(1, 0, 100, 60, 400, 0x00FFFF);
  graphics::LightEnable(1, true);
  graphics::SetDrawColor(0xFFFFFF);
}

void DrawScene(int texture, int model) {
  if (platform::GraphicsDevice* device = graphics::Device()) {
    device->Clear(true, true, 0xFF000000, 1.0f);
  }
  for (int b = 0; b < kBlocks; ++b) {
    double x = (b % 40) * 25.0 - 500, y = (b / 40) * 30.0;
    graphics::DrawBlock({x, y, 10, x + 12, y + 12, 24}, texture, 1, 1);
  }
  graphics::ModelDraw(model, 0, 0, 0, texture);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The frame's triangles as the device receives them: every draw of the
// scene from a recording device, strips and fans turned into lists.
void RecordScene(bench::PeerScene& scene) {
  graphics::InstallDevice(std::make_unique<platform::RecordingGraphicsDevice>(kWidth, kHeight),
                          kWidth, kHeight, false);
  graphics::ResetDrawState();
  SetUpScene();
  int texture = graphics::TextureFromBitmap(Checker());
  int model = TerrainModel();
  auto* device = static_cast<platform::RecordingGraphicsDevice*>(graphics::Device());
  device->ClearRecord();
  DrawScene(texture, model);
  for (const platform::RecordedDraw& draw : device->draws) {
    auto base = uint32_t(scene.vertices.size());
    scene.vertices.insert(scene.vertices.end(), draw.vertices_3d.begin(), draw.vertices_3d.end());
    for (uint32_t i = 0; i < uint32_t(draw.count); ++i) {
      switch (draw.type) {
        case platform::PrimitiveType::TriangleList:
          for (uint32_t k = 0; k < 3; ++k) scene.indices.push_back(base + 3 * i + k);
          break;
        case platform::PrimitiveType::TriangleStrip:
          scene.indices.insert(scene.indices.end(),
                               {base + i, base + i + 1 + i % 2, base + i + 2 - i % 2});
          break;
        case platform::PrimitiveType::TriangleFan:
          scene.indices.insert(scene.indices.end(), {base + i + 1, base + i + 2, base});
          break;
        default: break;
      }
    }
  }
  scene.view = device->Transform(platform::TransformKind::View);
  scene.projection = device->Transform(platform::TransformKind::Projection);
  for (const auto& [index, light] : device->lights) scene.lights.push_back(light);
  scene.texture = Checker();
  graphics::ModelDestroy(model);
  graphics::DestroyDevice();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  if (frames <= 0) frames = 20;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (rounds <= 0) rounds = 3;
  bench::PeerScene scene;
  RecordScene(scene);

  std::string error;
  platform::WindowOptions options;
  options.caption = "bench_three_d";
  options.width = kWidth;
  options.height = kHeight;
  std::unique_ptr<platform::Window> window = platform::Window::Create(options, &error);
  if (!window) {
    std::fprintf(stderr, "bench_three_d: no window: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<platform::GraphicsDevice> gl =
      platform::CreateGlDevice(*window, kWidth, kHeight, &error);
  if (!gl) {
    std::fprintf(stderr, "bench_three_d: no drawing device: %s\n", error.c_str());
    return 1;
  }
  graphics::InstallDevice(std::move(gl), kWidth, kHeight, false);
  graphics::ResetDrawState();
  SetUpScene();
  int texture = graphics::TextureFromBitmap(Checker());
  int model = TerrainModel();
  // The sides take turns, so that other work on the machine weighs on
  // both alike; each round's ratio is of its medians, and the figures are
  // the medians over the rounds.
  std::vector<double> vendrel_ms, peer_ms, ratios;
  for (int round = 0; round < rounds; ++round) {
    std::vector<double> times;
    for (int f = 0; f < kWarmUp + frames; ++f) {
      auto start = std::chrono::steady_clock::now();
      DrawScene(texture, model);
      graphics::Capture(0, 0, 1, 1);
      auto end = std::chrono::steady_clock::now();
      if (f >= kWarmUp) times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::vector<double> peer_times;
    if (!bench::RunPeer(*window, scene, kWidth, kHeight, kWarmUp, frames, peer_times, &error)) {
      std::fprintf(stderr, "bench_three_d: peer failed: %s\n", error.c_str());
      return 1;
    }
    vendrel_ms.push_back(Median(times));
    peer_ms.push_back(Median(peer_times));
    ratios.push_back(vendrel_ms.back() / peer_ms.back());
  }
  std::printf("vendrel %.3f ms (%zu triangles)\npeer %.3f ms\nratio %.2f\n", Median(vendrel_ms),
              scene.indices.size() / 3, Median(peer_ms), Median(ratios));
  graphics::ModelDestroy(model);
  graphics::DestroyDevice();
  return 0;
}
