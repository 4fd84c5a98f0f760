#include "dialogs/dialog_fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <map>
#include <tuple>
#include <vector>

#include "dialogs/dialog_renderer.h"
#include "graphics/font_system.h"
#include "platform/font_rasterizer.h"

namespace vendrel::dialogs {

namespace {

// Latin-1 and the characters Windows-1252 places at 0x80..0x9F.
const ImWchar kWindows1252Ranges[] = {
    0x0020, 0x00FF, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x0178, 0x017D, 0x017E,
    0x0192, 0x0192, 0x02C6, 0x02C6, 0x02DC, 0x02DC, 0x2013, 0x2014, 0x2018, 0x201A,
    0x201C, 0x201E, 0x2020, 0x2022, 0x2026, 0x2026, 0x2030, 0x2030, 0x2039, 0x203A,
    0x20AC, 0x20AC, 0x2122, 0x2122, 0};

using FontKey = std::tuple<std::string, int, bool, bool>;

struct FontAtlasState {
  // A key maps to null until its font is added, and stays null when no font file is found or
  // loaded.
  std::map<FontKey, ImFont*> fonts;
  // Asked for during a frame, when the atlas cannot change: added by the
  // next UpdateFontAtlas.
  std::vector<DialogFontSpec> pending;
  bool dirty = true;
  // Made for one modal session at a time.
  DialogTexture texture;
};

FontAtlasState& Atlas() {
  static FontAtlasState state;
  return state;
}

ImFont* AddFont(const DialogFontSpec& spec) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  platform::ResolvedFont resolved;
  if (!platform::ResolveFont(spec.name, spec.bold, spec.italic, resolved, nullptr)) return nullptr;
  ImFontConfig config;
  config.FontNo = resolved.face_index;
  config.OversampleH = 1;
  config.PixelSnapH = true;
  // Styles the chosen file lacks are made by FreeType.
  if (spec.bold && !resolved.bold) config.FontBuilderFlags |= ImGuiFreeTypeBuilderFlags_Bold;
  if (spec.italic && !resolved.italic) config.FontBuilderFlags |= ImGuiFreeTypeBuilderFlags_Oblique;
  return atlas.AddFontFromFileTTF(resolved.path.c_str(), float(spec.pixels), &config,
                                  kWindows1252Ranges);
}

}  // namespace

DialogFontSpec GameFontSpec(const std::string& name, int points, int style) {
  DialogFontSpec spec;
  spec.name = name.empty() ? "Arial" : name;
  spec.pixels = graphics::FontPixelSize(points);
  spec.bold = (style & 1) != 0;
  spec.italic = (style & 2) != 0;
  return spec;
}

ImFont* DialogFont(const DialogFontSpec& spec) {
  FontAtlasState& state = Atlas();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const FontKey key{spec.name, spec.pixels, spec.bold, spec.italic};
  auto found = state.fonts.find(key);
  if (found == state.fonts.end()) {
    // The key is recorded at once, so a font asked for many times before the next update is queued
    // only once.
    found = state.fonts.emplace(key, nullptr).first;
    state.pending.push_back(spec);
  }
  ImFont* font = found->second;
  if (font != nullptr && font->IsLoaded()) return font;
  // Until the font is built, the first atlas font stands in, or ImGui's current font when even
  // that one is not loaded.
  return atlas.Fonts.empty() || !atlas.Fonts[0]->IsLoaded() ? ImGui::GetFont() : atlas.Fonts[0];
}

bool UpdateFontAtlas() {
  FontAtlasState& state = Atlas();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.Fonts.empty()) DialogFont(DialogFontSpec());
  for (const DialogFontSpec& spec : state.pending) {
    state.fonts[FontKey{spec.name, spec.pixels, spec.bold, spec.italic}] = AddFont(spec);
    state.dirty = true;
  }
  state.pending.clear();
  // ImGui's built-in font is used when not even the default font file could be added.
  if (atlas.Fonts.empty()) atlas.AddFontDefault();
  // Nothing is done when nothing changed and a texture exists. A clean atlas without a texture is
  // uploaded again but not rebuilt.
  if (!state.dirty && state.texture.valid()) return false;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  if (state.dirty) atlas.Build();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  // ImGui's RGBA bytes are 0xAABBGGRR words; the device wants 0xAARRGGBB.
  std::vector<uint32_t> converted(size_t(width) * size_t(height));
  for (size_t i = 0; i < converted.size(); ++i) {
    const unsigned char* p = pixels + 4 * i;
    // The bytes 11 22 33 44 (R, G, B, A) become 0x44112233.
    converted[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  FreeDialogTexture(state.texture);
  state.texture = MakeDialogTexture(converted.data(), width, height);
  atlas.SetTexID(state.texture.id());
  state.dirty = false;
  return true;
}

void ReleaseFontTexture() {
  FontAtlasState& state = Atlas();
  FreeDialogTexture(state.texture);
  if (ImGui::GetCurrentContext() != nullptr) ImGui::GetIO().Fonts->SetTexID(nullptr);
}

}  // namespace vendrel::dialogs
