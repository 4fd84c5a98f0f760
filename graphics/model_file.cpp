/*
 * Turns model entries into their file text and reads that text back. FormatModelFile writes the
 * version, the count and one line per entry through AppendValue. ParseModelFile pulls numbers one
 * at a time from a ModelReader, whose single position moves forward over tokens separated by white
 * space, while SkipLine drops whatever follows on a line. Entries are pushed only after each one
 * parses, never reserved from the count, so a huge count with short text fails at the first
 * missing number.
 */
#include "graphics/model_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vendrel::graphics {

namespace {

// A value as the file writes it: rounded to ten significant digits, then
// shown with four decimals; values too large for that in exponent form.
void AppendValue(std::string& out, double value) {
  char text[64];
  if (std::isnan(value)) {
    out += " NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? " INF" : " -INF";
    return;
  }
  // %.9e keeps ten significant digits, and reading them back gives the rounded value. 12.5 becomes
  // 1.250000000e+01, then 12.5 and " 12.5000"; 123456789012 stays at or above 1e10 and is written
  // " 1.234567890E+11".
  std::snprintf(text, sizeof text, "%.9e", value);
  double rounded = 0;
  std::from_chars(text, text + std::char_traits<char>::length(text), rounded);
  if (std::abs(rounded) >= 1e10) {
    std::snprintf(text, sizeof text, " %.9E", rounded);
  } else {
    std::snprintf(text, sizeof text, " %.4f", rounded);
  }
  out += text;
}

class ModelReader {
 public:
  explicit ModelReader(std::string_view text) : text_(text) {}

  bool Integer(int64_t& value) {
    std::string_view token = Token();
    if (token.empty()) return false;
    const char* first = token.data();
    // from_chars takes no leading plus, so it is stepped over; a token that overflows int64 fails
    // with an error.
    if (*first == '+') ++first;
    auto [end, error] = std::from_chars(first, token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
  }

  // A decimal number: sign, digits with at most one point, exponent.
  bool Real(double& value) {
    std::string_view token = Token();
    size_t i = 0, digits = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
    if (i < token.size() && token[i] == '.') {
      ++i;
      while (i < token.size() && IsDigit(token[i])) ++i, ++digits;
    }
    // At least one digit is needed before or after the point, so "." and "+" fail while "5." and
    // ".5" pass this check.
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
      ++i;
      if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
      size_t exponent_digits = 0;
      while (i < token.size() && IsDigit(token[i])) ++i, ++exponent_digits;
      if (exponent_digits == 0) return false;
    }
    if (i != token.size()) return false;
    // from_chars takes no leading plus.
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(first, token.data() + token.size(), value);
    // Values beyond the double range come back from from_chars as an error, so "1e400" is refused.
    return error == std::errc() && end == token.data() + token.size() && std::isfinite(value);
  }

  void SkipLine() {
    while (position_ < text_.size() && text_[position_] != '\n') ++position_;
    // Steps past the newline so the next token starts on the following line. For "100 x\r\n" the
    // version reads as 100 and " x\r" is passed over.
    if (position_ < text_.size()) ++position_;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  std::string_view Token() {
    while (position_ < text_.size() && IsSpace(text_[position_])) ++position_;
    size_t start = position_;
    while (position_ < text_.size() && !IsSpace(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }

  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace

std::string FormatModelFile(const std::vector<ModelEntry>& entries) {
  std::string out = std::to_string(kModelFileVersion) + "\r\n" +
                    std::to_string(entries.size()) + "\r\n";
  for (const ModelEntry& entry : entries) {
    out += std::to_string(entry.kind);
    for (double value : entry.values) AppendValue(out, value);
    out += "\r\n";
  }
  return out;
}

bool ParseModelFile(std::string_view text, std::vector<ModelEntry>& entries) {
  entries.clear();
  ModelReader reader(text);
  int64_t version = 0, count = 0;
  if (!reader.Integer(version) || version != kModelFileVersion) return false;
  reader.SkipLine();
  if (!reader.Integer(count)) return false;
  reader.SkipLine();
  // A count of 0 or less reads no entries and gives an empty list and true.
  for (int64_t i = 0; i < count; ++i) {
    ModelEntry entry;
    int64_t kind = 0;
    // The && chain stops at the first failure, so no further tokens are read. A kind outside int32
    // is refused rather than cut down.
    bool ok = reader.Integer(kind) && kind >= INT32_MIN && kind <= INT32_MAX;
    for (double& value : entry.values) ok = ok && reader.Real(value);
    if (!ok) {
      entries.clear();
      return false;
    }
    entry.kind = int32_t(kind);
    entries.push_back(entry);
    reader.SkipLine();
  }
  return true;
}

}  // namespace vendrel::graphics
