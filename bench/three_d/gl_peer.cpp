/*
 * Draws a recorded frame with a bare OpenGL program, as the floor the game's device is measured
 * against. RunPeer makes a context of its own on the window, builds the device's shader variant
 * and sends its uniforms once through SendUniforms. It then sets up an offscreen framebuffer and
 * uploads the texture, vertices and indices once. Each frame only clears, issues one indexed draw
 * and reads one pixel back. The GL objects are deleted and the previous context is made current
 * again before the new one is deleted.
 */
#include "bench/three_d/gl_peer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>

#include "platform/gl_shaders.h"

namespace vendrel::bench {

namespace {

// The uniforms the device sends for this variant, with the world transform
// the identity: lights go to camera space through the view.
void SendUniforms(GLuint program, const PeerScene& s, int width, int height) {
  // Locations are looked up by name on each call; this costs nothing in the timing because the
  // uniforms are sent once, before the frame loop.
  auto location = [program](const char* name) { return glGetUniformLocation(program, name); };
  // The view stands in for world times view because the world transform is the identity. The
  // matrix is passed untransposed, in the device's own layout.
  glUniformMatrix4fv(location("u_world_view"), 1, GL_FALSE, &s.view.m[0][0]);
  glUniformMatrix4fv(location("u_projection"), 1, GL_FALSE, &s.projection.m[0][0]);
  glUniform2f(location("u_pixel"), 1.0f / float(width), 1.0f / float(height));
  glUniform1i(location("u_alpha_func"), 5);  // greater than 0
  // With a reference of 0, the alpha test discards only fully transparent fragments.
  glUniform1f(location("u_alpha_ref"), 0.0f);
  // The sampler reads unit 0, where the texture bound below sits, since no other unit is made
  // active.
  glUniform1i(location("u_texture"), 0);
  float normal[9];
  platform::NormalMatrix(s.view, normal);
  glUniformMatrix3fv(location("u_normal_matrix"), 1, GL_FALSE, normal);
  // The light arrays are sent whole, kMaxActiveLights entries each, and u_light_count says how
  // many of them are in use.
  const platform::LightUniforms lights = platform::CameraSpaceLights(s.view, s.lights);
  glUniform1i(location("u_light_count"), lights.count);
  glUniform4fv(location("u_light_position"), platform::kMaxActiveLights, &lights.position[0][0]);
  glUniform3fv(location("u_light_color"), platform::kMaxActiveLights, &lights.color[0][0]);
  glUniform4fv(location("u_light_attenuation"), platform::kMaxActiveLights,
               &lights.attenuation[0][0]);
}

}  // namespace

bool RunPeer(platform::Window& window, const PeerScene& scene, int width, int height, int warm_up,
             int frames, std::vector<double>& times, std::string* error) {
  auto* sdl = static_cast<SDL_Window*>(window.NativeHandle());
  // The context current before this call is kept so that it can be made current again at the end.
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (context == nullptr) {
    *error = SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(sdl, context);
  const unsigned variant = platform::kVariantTexture | platform::kVariantModulate |
                           platform::kVariantAlphaTest | platform::kVariantLighting;
  GLuint program = platform::BuildShaderProgram(variant, error);
  if (program == 0) return false;
  glUseProgram(program);
  SendUniforms(program, scene, width, height);

  // Drawing goes into these renderbuffers and no buffer swap is made, so presentation is left out
  // of the frame times.
  GLuint color = 0, depth = 0, framebuffer = 0;
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, width, height);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // With BGRA and 8_8_8_8_REV, each 32-bit pixel is read as 0xAARRGGBB. For example, 0xFF606060
  // becomes opaque grey.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, scene.texture.width, scene.texture.height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, scene.texture.pixels.data());
  // Only level 0 is given, so the texture is complete without mipmaps. A linear minifying filter
  // is needed for the same reason.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  // The vertex and index buffers are filled once with STATIC_DRAW, and the frame loop never
  // uploads them again.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scene.vertices.size() * sizeof(platform::DeviceVertex3D)),
               scene.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(scene.indices.size() * sizeof(uint32_t)),
               scene.indices.data(), GL_STATIC_DRAW);
  // The input layout is described while the vertex array is bound and buffers[0] is the bound
  // array buffer.
  platform::DescribeVertexInputs(true);

  // All render state is set once, since nothing inside the frame loop changes it.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DITHER);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  uint32_t pixel = 0;
  for (int f = 0; f < warm_up + frames; ++f) {
    auto start = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The count is in indices, three per triangle. The null offset means the start of the bound
    // element buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(scene.indices.size()), GL_UNSIGNED_INT, nullptr);
    // Reading the pixel makes the CPU wait until the drawing has finished, so the end time
    // includes the GPU work; the pixel's value itself is never used.
    glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    auto end = std::chrono::steady_clock::now();
    if (f >= warm_up) times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  glDeleteBuffers(2, buffers);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(1, &texture);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &color);
  glDeleteRenderbuffers(1, &depth);
  glDeleteProgram(program);
  // The previous context is restored before the peer's context is deleted, so the game's device
  // continues on its own context.
  SDL_GL_MakeCurrent(sdl, previous);
  SDL_GL_DeleteContext(context);
  return true;
}

}  // namespace vendrel::bench
