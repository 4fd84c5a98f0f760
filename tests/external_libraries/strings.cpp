// A shared library of string functions, called from game code in tests.
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {

// The two strings joined by "+", in a buffer that the next call reuses.
const char* ext_join(const char* a, const char* b) {
  static std::string joined;
  joined = std::string(a) + "+" + b;
  return joined.c_str();
}

double ext_length(const char* text) { return double(std::strlen(text)); }

// Overwrites the string it is given: harmless only to a copy.
double ext_scribble(char* text) {
  for (char* c = text; *c != '\0'; ++c) *c = '#';
  return 1;
}

const char* ext_nothing() { return nullptr; }

// Reals and strings mixed: "a text b other".
const char* ext_describe(double a, const char* text, double b, const char* other) {
  static char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%g %s %g %s", a, text, b, other);
  return buffer;
}
}
