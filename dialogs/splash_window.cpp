/*
 * Draws the frames of splash windows. Frame ends the splash by returning false on any key, a mouse
 * press or a close request, or once the delay has passed since construction. Otherwise it places a
 * borderless, unpadded ImGui window over the rectangle Area gives, fills it with Ground's colour
 * and lets DrawContents paint into its draw list. PictureSplash shrinks that rectangle to the
 * picture centred at its own size, or keeps the whole client area when full. It then draws the
 * picture scaled to fit.
 */
#include "dialogs/splash_window.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_pictures.h"

namespace vendrel::dialogs {

bool SplashWindow::Frame(const DialogInput& input, int width, int height) {
  // Input is checked before the delay and before any drawing, so the frame that closes the splash
  // draws nothing.
  if (!input.keys.empty() || input.mouse_pressed || input.close_requested) return false;
  if (delay_ms_ > 0 &&
      std::chrono::steady_clock::now() - start_ >= std::chrono::milliseconds(delay_ms_))
    return false;
  const ImVec4 area = Area(float(width), float(height));
  ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
  ImGui::SetNextWindowSize(ImVec2(area.z, area.w));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // No padding: ImGui would clip the contents that far inside the edges.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImColorOf(Ground()));
  // The "###" prefix gives the window a fixed ID with an empty label.
  ImGui::Begin("###splash", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse);
  DrawContents(*ImGui::GetWindowDrawList(), area);
  ImGui::End();
  ImGui::PopStyleColor();
  // Pops both style variables pushed above, border size and padding.
  ImGui::PopStyleVar(2);
  return true;
}

ImVec4 SplashWindow::Area(float width, float height) const {
  return ImVec4(0, 0, width, height);
}

ImVec4 PictureSplash::Area(float width, float height) const {
  const DialogTexture& picture = Picture();
  if (full_ || !picture.valid()) return ImVec4(0, 0, width, height);
  const float w = float(picture.width), h = float(picture.height);
  // For a 300x200 picture in a 640x480 client area, x = trunc(170) = 170 and y = trunc(140) = 140.
  // A picture larger than the client area gets negative offsets.
  return ImVec4(std::trunc((width - w) / 2), std::trunc((height - h) / 2), w, h);
}

void PictureSplash::DrawContents(ImDrawList& draw, const ImVec4& area) {
  const DialogTexture& picture = Picture();
  if (!picture.valid()) return;
  float w = float(picture.width), h = float(picture.height);
  // picture.u and picture.v are the texture coordinates of the picture's far corner, which lie
  // inside a texture that may extend beyond the picture.
  ImVec2 first(0, 0), last(picture.u, picture.v);
  if (full_) {
    // The smaller ratio keeps the whole picture inside the area. A 320x200 picture in 640x480
    // gives min(2.4, 2.0) = 2, so it is drawn at 640x400 and then centred at y = trunc(80 / 2) =
    // 40.
    const float f = std::min(area.w / h, area.z / w);
    // Stretched, the picture's edges are sampled from the centres of its
    // edge pixels, not blended with the texture's padding beyond them.
    const float texel_u = picture.u / w, texel_v = picture.v / h;
    first = ImVec2(texel_u / 2, texel_v / 2);
    last = ImVec2(picture.u - texel_u / 2, picture.v - texel_v / 2);
    w = std::round(w * f);
    h = std::round(h * f);
  }
  const float x = area.x + std::trunc((area.z - w) / 2);
  const float y = area.y + std::trunc((area.w - h) / 2);
  draw.AddImage(picture.id(), ImVec2(x, y), ImVec2(x + w, y + h), first, last);
}

}  // namespace vendrel::dialogs
