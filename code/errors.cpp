/*
 * Keeps one process-wide error record and fills it from the first error reported for a piece of
 * code. The position is turned into a line and a column by counting carriage returns, and the text
 * is laid out one way for programs and another way for expressions. While an error is pending,
 * later reports change nothing.
 */
#include "code/errors.h"

#include <algorithm>

#include "code/code.h"

namespace vendrel::code {

namespace {

constexpr char kCR = '\r';

}  // namespace

ErrorState& Errors() {
  static ErrorState state;
  return state;
}

void ReportError(const CCode& code, int position, std::string_view message) {
  ErrorState& state = Errors();
  if (state.pending) return;
  state.pending = true;

  const std::string& source = code.source;
  const int length = int(source.size());
  // Clamps the position into 1..length, so an empty source still gives 1; position 50 in a
  // 20-character source becomes 20.
  position = std::max(std::min(position, length), 1);
  // Lines are counted by carriage returns alone; a line feed is an ordinary
  // character of the following line.
  int line = 1;
  int line_start = 0;  // 0-based index of the line's first character
  for (int i = 0; i < position && i < length; ++i) {
    if (source[size_t(i)] == kCR) {
      ++line;
      line_start = i + 1;
    }
  }
  const int column = position - line_start;
  size_t line_end = source.find(kCR, size_t(line_start));
  if (line_end == std::string::npos) line_end = source.size();
  std::string_view line_text =
      std::string_view(source).substr(size_t(std::min(line_start, length)),
                                      line_end - size_t(std::min(line_start, length)));

  std::string text;
  if (code.kind == CodeKind::Program) {
    text = "Error in code at line " + std::to_string(line) + ":" + kCR + "   ";
    text += line_text;
    text += kCR;
    text += kCR;
    text += "at position " + std::to_string(column) + ": ";
  } else {
    text = "Error in expression:" + source + kCR + " position " + std::to_string(column) + ": ";
  }
  text += message;
  state.text = std::move(text);
  state.source = source;
  state.line = line;
  state.column = column;
  state.message = std::string(message);
}

}  // namespace vendrel::code
