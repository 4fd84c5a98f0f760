// The font resource built-ins: properties of fonts, fonts added from
// system fonts and sprites at run time, replaced and deleted. Handlers
// convert their arguments and call graphics/font_resource.h.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "code/function_registry.h"
#include "graphics/function_families.h"
#include "graphics/font_resource.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"

namespace vendrel::graphics {

namespace {

using interp::ArgInt;
using interp::ArgReal;
using interp::ArgString;

// A flag argument is true from 0.5 up, so 0.4 gives false while 0.5 or 1 gives true.
bool ArgFlag(const interp::RValue& value) { return ArgReal(value) >= 0.5; }

// The font of index argument [value], or nullptr.
const resources::CFont* FontArg(const interp::RValue& value) {
  // The index is range-checked as a 64-bit value before narrowing, so an argument such as
  // 4294967296 gives nullptr instead of wrapping round to index 0.
  int64_t index = ArgInt(value);
  if (index < 0 || index > INT32_MAX) return nullptr;
  return resources::Resources().fonts.Get(int(index));
}

int FontIndexArg(const interp::RValue& value) {
  // Gives the argument when it fits in 0..INT32_MAX, otherwise -1.
  int64_t index = ArgInt(value);
  return index < 0 || index > INT32_MAX ? -1 : int(index);
}

int32_t Int32Arg(const interp::RValue& value) {
  // Whole-number arguments are clamped to the 32-bit range rather than truncated, so 3000000000
  // becomes 2147483647 and -3000000000 becomes -2147483648.
  return int32_t(std::clamp<int64_t>(ArgInt(value), INT32_MIN, INT32_MAX));
}

VENDREL_BUILTIN(FontName) {
  // Every out-of-range index reaches Name as -1.
  result.SetString(resources::Resources().fonts.Name(FontIndexArg(args[0])));
}
VENDREL_BUILTIN(FontExists) { result.SetReal(FontArg(args[0]) != nullptr ? 1 : 0); }
VENDREL_BUILTIN(FontGetFontName) {
  const resources::CFont* font = FontArg(args[0]);
  // A missing font gives an empty string here, not -1 as the numeric getters do.
  result.SetString(font != nullptr ? font->font_name : std::string());
}

// A whole-number property of the font, -1 when it does not exist.
template <int32_t (*Field)(const resources::CFont&)>
VENDREL_BUILTIN(FontGetField) {
  const resources::CFont* font = FontArg(args[0]);
  // Each accessor below becomes its own handler through this template; -1.0 for a missing font
  // cannot be confused with the 0 or 1 of the flag accessors.
  result.SetReal(font != nullptr ? double(Field(*font)) : -1.0);
}
int32_t SizeOf(const resources::CFont& f) { return f.size; }
int32_t BoldOf(const resources::CFont& f) { return f.bold ? 1 : 0; }
int32_t ItalicOf(const resources::CFont& f) { return f.italic ? 1 : 0; }
int32_t FirstOf(const resources::CFont& f) { return f.first; }
int32_t LastOf(const resources::CFont& f) { return f.last; }

// name, size, bold, italic, first, last
VENDREL_BUILTIN(FontAdd) {
  // Size, first and last are clamped to 32 bits, and bold and italic use the 0.5 threshold; the
  // value AddFontFromSystem returns becomes the result.
  result.SetReal(AddFontFromSystem(ArgString(args[0]), Int32Arg(args[1]), ArgFlag(args[2]),
                                   ArgFlag(args[3]), Int32Arg(args[4]), Int32Arg(args[5])));
}
// ind, name, size, bold, italic, first, last
VENDREL_BUILTIN(FontReplace) {
  // The font is checked before any other argument is read; on failure the error is shown and no
  // result is set.
  if (FontArg(args[0]) == nullptr) {
    interp::ShowRunError("Trying to replace non-existing font.", false);
    return;
  }
  // After the check above the index is known to lie in 0..INT32_MAX, so FontIndexArg returns it
  // unchanged rather than -1.
  bool replaced = ReplaceFontFromSystem(FontIndexArg(args[0]), ArgString(args[1]),
                                        Int32Arg(args[2]), ArgFlag(args[3]), ArgFlag(args[4]),
                                        Int32Arg(args[5]), Int32Arg(args[6]));
  result.SetReal(replaced ? 1 : 0);
}
// spr, first, prop, sep
VENDREL_BUILTIN(FontAddSprite) {
  int32_t sprite = Int32Arg(args[0]);
  // The clamped sprite index is checked before AddFontFromSprite is called, so a missing sprite
  // shows an error and sets no result.
  if (!resources::Resources().sprites.Exists(sprite)) {
    interp::ShowRunError("Trying to create font from non-existing sprite.", false);
    return;
  }
  result.SetReal(
      AddFontFromSprite(sprite, Int32Arg(args[1]), ArgFlag(args[2]), Int32Arg(args[3])));
}
// ind, spr, first, prop, sep
VENDREL_BUILTIN(FontReplaceSprite) {
  // The font is checked before the sprite, so when both are missing only the font error is shown.
  if (FontArg(args[0]) == nullptr) {
    interp::ShowRunError("Trying to replace non-existing font.", false);
    return;
  }
  int32_t sprite = Int32Arg(args[1]);
  if (!resources::Resources().sprites.Exists(sprite)) {
    interp::ShowRunError("Trying to replace font from non-existing sprite.", false);
    return;
  }
  bool replaced = ReplaceFontFromSprite(FontIndexArg(args[0]), sprite, Int32Arg(args[2]),
                                        ArgFlag(args[3]), Int32Arg(args[4]));
  result.SetReal(replaced ? 1 : 0);
}
VENDREL_BUILTIN(FontDelete) {
  if (FontArg(args[0]) == nullptr) {
    interp::ShowRunError("Trying to delete non-existing font.", false);
    return;
  }
  // Deletion only runs for a font that FontArg found, so DeleteFont never receives -1 from here.
  DeleteFont(FontIndexArg(args[0]));
}

}  // namespace

// Each row gives the script name, the argument count and the handler; font_name and font_get_name
// share one handler.
static const code::FunctionTableRow kFontFunctions[] = {
    {"font_name", 1, FontName},
    {"font_get_name", 1, FontName},
    {"font_exists", 1, FontExists},
    {"font_get_fontname", 1, FontGetFontName},
    {"font_get_size", 1, FontGetField<SizeOf>},
    {"font_get_bold", 1, FontGetField<BoldOf>},
    {"font_get_italic", 1, FontGetField<ItalicOf>},
    {"font_get_first", 1, FontGetField<FirstOf>},
    {"font_get_last", 1, FontGetField<LastOf>},
    {"font_add", 6, FontAdd},
    {"font_replace", 7, FontReplace},
    {"font_add_sprite", 4, FontAddSprite},
    {"font_replace_sprite", 5, FontReplaceSprite},
    {"font_delete", 1, FontDelete},
};

void RegisterFontFunctions() { code::RegisterFamily(kFontFunctions); }

}  // namespace vendrel::graphics
