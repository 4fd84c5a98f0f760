// The shaders of the OpenGL device: one vertex and one fragment shader,
// built in variants, one per combination of the states that change what a
// vertex or pixel computes. The device builds them; benchmarks build them
// too, to draw the same work with nothing around it.
#pragma once

#include <string>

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

}  // namespace vendrel::platform
