/*
 * Turns interpreter values into the text the debug window shows, and builds one window line from a
 * variable's name and value. ValueText rounds a real to 10 significant digits, then picks the
 * fewest decimals that still represent it.
 */
#include "debugger/value_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vendrel::debugger {

namespace {

// True when value times scale lies within 1e-12 of an integer; for 0.25 with scale 100 this gives
// 25, so two decimals hold it.
bool HoldsDecimals(double value, double scale) {
  const double scaled = value * scale;
  return std::fabs(scaled - std::round(scaled)) < 1e-12;
}

std::string Format(const char* format, int decimals, double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, format, decimals, value);
  return buffer;
}

}  // namespace

std::string ValueText(const interp::RValue& value) {
  if (value.IsString()) return value.str;
  const double a = value.real;
  if (!std::isfinite(a)) return Format("%.*f", 0, a);
  // Adding 0 turns -0 into 0.
  if (HoldsDecimals(a, 1.0)) return Format("%.*f", 0, std::round(a) + 0.0);
  int decimals = 10;
  // For 0.125, scale 100 gives 12.5, which is not whole, while 10^4 gives 1250, so 4 decimals are
  // chosen and "0.1250" is written.
  for (int candidate : {2, 4, 6, 8}) {
    if (HoldsDecimals(a, std::pow(10.0, candidate))) {
      decimals = candidate;
      break;
    }
  }
  // At most 10 significant digits, then that many decimals; a number with
  // more than 10 digits before the point is written with an exponent.
  const double rounded = std::strtod(Format("%.*e", 9, a).c_str(), nullptr);
  if (std::fabs(rounded) >= 1e10) return Format("%.*E", 9, rounded);
  return Format("%.*f", decimals, rounded + 0.0);
}

std::string VariableLine(std::string_view name, const interp::RValue& value) {
  std::string line(name);
  line += ':';
  if (line.size() < 20) line.resize(20, ' ');
  line += ValueText(value);
  line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
  line += "\r\n";
  return line;
}

}  // namespace vendrel::debugger
