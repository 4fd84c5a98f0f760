// The shaders of the OpenGL device: one vertex and one fragment shader,
// built in variants, one per combination of the states that change what a
// vertex or pixel computes. The device builds them; benchmarks build them
// too, to draw the same work with nothing around it.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics_device.h"

namespace vendrel::platform {

// The states a shader variant is made for, as bits of its index.
inline constexpr unsigned kVariantFlat = 1, kVariantTexture = 2, kVariantModulate = 4,
                          kVariantAlphaTest = 8, kVariantFog = 16, kVariantLighting = 32,
                          kVariantCount = 64;

// The lines that go before either body: the version and the defines of
// [variant].
std::string ShaderHeader(unsigned variant);
extern const char* const kVertexShaderBody;
extern const char* const kFragmentShaderBody;

// Compiles and links the shaders of [variant] in the current OpenGL
// context: the program's name, or 0 with the reason in [error].
unsigned BuildShaderProgram(unsigned variant, std::string* error);

// Points the shaders' vertex inputs, in the bound vertex array, at records
// in the bound array buffer: DeviceVertex3D records when [three_d], else
// DeviceVertex records, whose normal reads (0, 0, 0).
void DescribeVertexInputs(bool three_d);

// The uniforms of the lighting variant: up to kMaxActiveLights lights in
// camera space (see the vertex shader for their layout).
struct LightUniforms {
  int count = 0;
  float position[kMaxActiveLights][4] = {};
  float color[kMaxActiveLights][3] = {};
  float attenuation[kMaxActiveLights][4] = {};
};
// [lights], given in world coordinates, taken to camera space by [view].
LightUniforms CameraSpaceLights(const DeviceMatrix& view, const std::vector<DeviceLight>& lights);

// The 3 by 3 matrix, as OpenGL reads a mat3, that takes normals (row
// vectors) the way [m] takes positions on a fixed-function device: the
// inverse transpose of its upper left part. Zero when it has no inverse.
void NormalMatrix(const DeviceMatrix& m, float (&out)[9]);

}  // namespace vendrel::platform
