// The benchmark's peer: a minimal OpenGL program that draws a recorded
// frame's triangles from buffers filled once, with the device's own shader
// variant (lit, textured, alpha-tested) and the same camera, lights and
// texture, in one draw call per frame.
#pragma once

#include <string>
#include <vector>

#include "base/stream.h"
#include "platform/graphics_device.h"
#include "platform/window.h"

namespace vendrel::bench {

struct PeerScene {
  std::vector<platform::DeviceVertex3D> vertices;
  std::vector<uint32_t> indices;  // triangle lists
  platform::DeviceMatrix view, projection;
  std::vector<platform::DeviceLight> lights;  // all enabled
  runner::CBitmap32 texture;
};

// Draws [warm_up] + [frames] frames into a [width] by [height] framebuffer
// of a context of its own on [window], each ended by reading one pixel
// back, and gives the times of the last [frames] in milliseconds. The
// context current before is current again afterwards.
bool RunPeer(platform::Window& window, const PeerScene& scene, int width, int height, int warm_up,
             int frames, std::vector<double>& times, std::string* error);

}  // namespace vendrel::bench
