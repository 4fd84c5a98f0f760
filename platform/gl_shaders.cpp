/*
 * Holds the GLSL text of one vertex and one fragment shader, builds programs from them, and
 * computes the inputs those programs read. ShaderHeader turns a variant bit set into a version
 * line and defines, and BuildShaderProgram puts that header in front of each body, compiles both
 * and links them. DescribeVertexInputs ties the plain or 3D vertex layout to attribute locations 0
 * to 3. CameraSpaceLights and NormalMatrix derive the lighting uniforms from the device's
 * row-vector matrices. The vertex shader also maps depth from 0..w onto OpenGL's -w..w, so z 0
 * becomes -w and z w stays w.
 */
#include "platform/gl_shaders.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>

namespace vendrel::platform {

// The vertex shader flips y, so that render targets run from the top, and
// moves every vertex by half a pixel, so that whole screen coordinates fall
// on pixel centres.
//
// The shaders come in variants, one per combination of the states that
// change what a pixel computes (shading, texture, texture operation, alpha
// test, fog, lighting), chosen by the defines in front of them. Each
// variant holds only the work its states need and no branches or discard it does not
// use: software renderers run every pixel through the whole shader, so
// what it leaves out is saved on every pixel drawn.
const char* const kVertexShaderBody = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
#if defined(FOG) || defined(LIGHTING)
#define EYE_SPACE
uniform mat4 u_world_view;
uniform mat4 u_projection;
#else
uniform mat4 u_transform;  // world, view and projection in one
#endif
uniform vec2 u_pixel;  // one half pixel of the viewport in clip units
SHADE out vec4 v_color;
#ifdef HAS_TEXTURE
out vec2 v_uv;
#endif
#ifdef FOG
uniform vec2 u_fog;    // end / (end - start), 1 / (end - start)
out float v_fog;
#endif
#ifdef LIGHTING
// Vertices without a normal of their own read (0, 0, 0) here.
layout(location = 3) in vec3 a_normal;
uniform mat3 u_normal_matrix;  // the inverse transpose of world times view
uniform int u_light_count;
// In camera space: the unit direction towards a directional light (w 0) or
// the position of a point light (w 1).
uniform vec4 u_light_position[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];
uniform vec4 u_light_attenuation[MAX_LIGHTS];  // range, constant, linear, quadratic
vec3 Diffuse(vec3 eye, vec3 normal) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < u_light_count; ++i) {
    vec3 towards = u_light_position[i].xyz;
    float attenuation = 1.0;
    if (u_light_position[i].w != 0.0) {
      vec3 offset = towards - eye;
      float distance = length(offset);
      vec4 a = u_light_attenuation[i];
      if (distance > a.x) continue;
      towards = distance > 0.0 ? offset / distance : vec3(0.0);
      float divisor = a.y + distance * (a.z + distance * a.w);
      attenuation = divisor > 0.0 ? 1.0 / divisor : 1.0;
    }
    sum += u_light_color[i] * (max(dot(normal, towards), 0.0) * attenuation);
  }
  return sum;
}
#endif
void main() {
#ifdef EYE_SPACE
  vec4 eye = u_world_view * vec4(a_position, 1.0);
  vec4 p = u_projection * eye;
#else
  vec4 p = u_transform * vec4(a_position, 1.0);
#endif
#ifdef FOG
  v_fog = clamp(u_fog.x - eye.z * u_fog.y, 0.0, 1.0);
#endif
  p.x += p.w * u_pixel.x;
  p.y = -(p.y - p.w * u_pixel.y);
  p.z = 2.0 * p.z - p.w;
  gl_Position = p;
#ifdef LIGHTING
  // Normals are not renormalised: a scaling world transform scales the
  // light too, as on the fixed-function device.
  v_color = vec4(min(a_color.rgb * Diffuse(eye.xyz, u_normal_matrix * a_normal), 1.0),
                 a_color.a);
#else
  v_color = a_color;
#endif
#ifdef HAS_TEXTURE
  v_uv = a_uv;
#endif
}
)";

// Fog mixes with v_fog, which the vertex shader computes as (end - eye z) / (end - start), clamped
// to 0..1. With start 10 and end 110, eye z 60 gives 0.5, and 1 keeps the colour unfogged. The
// alpha test rounds alpha to 0..255 first, so u_alpha_ref is on that scale. Func 1 rejects every
// pixel, and 2 to 7 compare less, equal, less-or-equal, greater, not-equal and greater-or-equal.
// Any other value passes.
const char* const kFragmentShaderBody = R"(
SHADE in vec4 v_color;
#ifdef HAS_TEXTURE
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#ifdef FOG
in float v_fog;
uniform vec3 u_fog_color;
#endif
#ifdef ALPHA_TEST
uniform int u_alpha_func;
uniform float u_alpha_ref;
#endif
out vec4 o_color;
void main() {
#ifdef HAS_TEXTURE
  vec4 t = texture(u_texture, v_uv);
#else
  vec4 t = vec4(1.0);
#endif
#ifdef MODULATE
  vec4 c = t * v_color;
#else
  vec4 c = t;
#endif
#ifdef ALPHA_TEST
  float a = floor(c.a * 255.0 + 0.5);
  bool pass;
  switch (u_alpha_func) {
    case 1: pass = false; break;
    case 2: pass = a < u_alpha_ref; break;
    case 3: pass = a == u_alpha_ref; break;
    case 4: pass = a <= u_alpha_ref; break;
    case 5: pass = a > u_alpha_ref; break;
    case 6: pass = a != u_alpha_ref; break;
    case 7: pass = a >= u_alpha_ref; break;
    default: pass = true; break;
  }
  if (!pass) discard;
#endif
#ifdef FOG
  c.rgb = mix(u_fog_color, c.rgb, v_fog);
#endif
  o_color = c;
}
)";

// SHADE expands to flat or to nothing, so the flat bit makes v_color come from a single vertex of
// each primitive. The other defines appear only when their bit is set. For example, flat plus
// texture gives the version line, "#define SHADE flat" and "#define HAS_TEXTURE".
std::string ShaderHeader(unsigned variant) {
  std::string header = std::string("#version 330 core\n#define SHADE ") +
                       ((variant & kVariantFlat) ? "flat" : "") + "\n";
  if (variant & kVariantTexture) header += "#define HAS_TEXTURE\n";
  if (variant & kVariantModulate) header += "#define MODULATE\n";
  if (variant & kVariantAlphaTest) header += "#define ALPHA_TEST\n";
  if (variant & kVariantFog) header += "#define FOG\n";
  if (variant & kVariantLighting) {
    header += "#define LIGHTING\n#define MAX_LIGHTS " + std::to_string(kMaxActiveLights) + "\n";
  }
  return header;
}

// Needs a current GL context. Returns a linked program name that the caller owns, or 0 on failure.
// On failure, when error is not null, it receives the compile or link log, cut to 1024 bytes.
unsigned BuildShaderProgram(unsigned variant, std::string* error) {
  const std::string header = ShaderHeader(variant);
  // Both stages get the same header as a separate first source string, so the defines agree and
  // the in/out declarations of the two stages match.
  auto compile = [&](GLenum kind, const char* body) -> GLuint {
    GLuint shader = glCreateShader(kind);
    const char* parts[2] = {header.c_str(), body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetShaderInfoLog(shader, sizeof log, nullptr, log);
      if (error) *error = std::string("shader compilation failed: ") + log;
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  };
  GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShaderBody);
  if (!vertex) return 0;
  GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShaderBody);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting attached shaders only flags them, and they are freed along with the program. So no
  // shader object outlives this call, whether linking succeeds or fails.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at call time and takes the
// offsets as byte offsets into it. The vertex buffer and its vertex array must therefore be bound
// before this runs.
void DescribeVertexInputs(bool three_d) {
  auto describe = [](GLsizei stride, size_t position, size_t color, size_t uv) {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(position));
    // The colour word 0xAARRGGBB lies in memory as blue, green, red, alpha.
    glEnableVertexAttribArray(1);
    // Size GL_BGRA reorders the stored bytes into red, green, blue, alpha. It is only allowed with
    // unsigned bytes and normalisation on, so each channel arrives as 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uv));
  };
  if (three_d) {
    describe(sizeof(DeviceVertex3D), offsetof(DeviceVertex3D, x), offsetof(DeviceVertex3D, color),
             offsetof(DeviceVertex3D, u));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(DeviceVertex3D),
                          reinterpret_cast<void*>(offsetof(DeviceVertex3D, nx)));
  } else {
    describe(sizeof(DeviceVertex), offsetof(DeviceVertex, x), offsetof(DeviceVertex, color),
             offsetof(DeviceVertex, u));
    // Plain vertices leave the normal disabled: it reads (0, 0, 0).
    glDisableVertexAttribArray(3);
    // With the array disabled, the shader reads this constant. The normal matrix times zero is
    // zero, so every dot product in Diffuse is 0, and a lit plain vertex gets no diffuse light.
    glVertexAttrib3f(3, 0.0f, 0.0f, 0.0f);
  }
}

// Converts at most kMaxActiveLights lights, in list order, into the arrays the vertex shader
// reads, dropping any beyond that. count tells the shader how many entries are valid.
LightUniforms CameraSpaceLights(const DeviceMatrix& view, const std::vector<DeviceLight>& lights) {
  LightUniforms out;
  const auto& v = view.m;
  for (const DeviceLight& light : lights) {
    if (out.count == kMaxActiveLights) break;
    float* p = out.position[out.count];
    if (light.type == LightType::Directional) {
      // The unit direction towards the light.
      float d[3];
      // A direction is a row vector times the upper 3x3 of view only, because the camera's
      // translation must not move a direction.
      for (int j = 0; j < 3; ++j) d[j] = light.dx * v[0][j] + light.dy * v[1][j] + light.dz * v[2][j];
      float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // Negating turns the light's travel direction into the direction towards it. A zero-length
      // direction stays zero, so it lights nothing.
      float scale = length > 0 ? -1.0f / length : 0.0f;
      for (int j = 0; j < 3; ++j) p[j] = d[j] * scale;
      p[3] = 0;
    } else {
      for (int j = 0; j < 3; ++j) {
        // Positions take the full transform, including the translation held in row 3.
        p[j] = light.x * v[0][j] + light.y * v[1][j] + light.z * v[2][j] + v[3][j];
      }
      p[3] = 1;
    }
    float* c = out.color[out.count];
    c[0] = light.red;
    c[1] = light.green;
    c[2] = light.blue;
    float* a = out.attenuation[out.count];
    // Range and the three factors pass through unchanged. The shader skips a point light farther
    // away than range and divides by constant + linear*d + quadratic*d*d, using 1 when that sum is
    // not positive.
    a[0] = light.range;
    a[1] = light.attenuation0;
    a[2] = light.attenuation1;
    a[3] = light.attenuation2;
    ++out.count;
  }
  return out;
}

// Reads only the upper 3x3 of m, so translation never affects normals.
void NormalMatrix(const DeviceMatrix& m, float (&out)[9]) {
  const auto& a = m.m;
  float cofactor[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The cyclic indices produce each signed cofactor directly. For a 3x3 matrix, the cyclic
      // order of the minor already carries the (-1)^(i+j) sign.
      cofactor[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  }
  float determinant = a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
  // The determinant expands along row 0. A singular matrix yields all zeros, which zeroes every
  // normal and so all diffuse light. A uniform scale by 2 gives diagonal cofactors of 4, a
  // determinant of 8 and a diagonal of 0.5.
  float scale = determinant != 0 ? 1.0f / determinant : 0.0f;
  // The inverse transpose is the cofactor matrix over the determinant; sent
  // untransposed, OpenGL reads it as its transpose, the plain inverse, which
  // times a column normal equals the row normal times the inverse transpose.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = cofactor[i][j] * scale;
  }
}

}  // namespace vendrel::platform
