// The text form of 3D models. A model is a list of entries, each a kind and
// ten values (graphics/model_3d.h says what the kinds record). The file, in
// lines ending in CR LF: the version "100", the number of entries, then one
// line per entry: the kind as an integer and the ten values, each after
// one space, in fixed notation with four decimals ("12.5" becomes
// " 12.5000").
//
// Model files come from game code and may be damaged or made to harm:
// reading checks every number and never allocates beyond what the text
// itself holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vendrel::graphics {

struct ModelEntry {
  int32_t kind = 0;
  std::array<double, 10> values{};
};

inline constexpr int kModelFileVersion = 100;

// The file text of [entries].
std::string FormatModelFile(const std::vector<ModelEntry>& entries);

// Reads a model file's text: numbers separated by white space, the version
// and the count each followed by the rest of their line, then for each
// entry an integer and ten decimal reals followed by the rest of its line.
// False for another version, a number that is not one, or fewer entries
// than the count says; [entries] is then empty.
bool ParseModelFile(std::string_view text, std::vector<ModelEntry>& entries);

}  // namespace vendrel::graphics
