// Error reporting for game code: the first compile or run-time error of a
// piece of code is recorded (ReportError) with its line and column; the
// interpreter shows it and logs it (interpreter/error_display.h).
#pragma once

#include <string>
#include <string_view>

namespace vendrel::code {

class CCode;

struct ErrorState {
  bool pending = false;      // reported, not yet dealt with; further reports ignored
  std::string text;          // formatted message of the pending error
  // Its parts: the source of the code at fault, the line (counted by CR)
  // and column within it, and the message alone. Kept once it is dealt
  // with, for tools that place errors in source files.
  std::string source;
  int line = 0;
  int column = 0;
  std::string message;
  std::string last_error;    // error_last
  bool error_occurred = false;
  bool aborting = false;     // never cleared once set
  bool log_written = false;  // the log has been emptied by this run's first error
};

ErrorState& Errors();

// Records the first error of a compilation or execution of [code] at the
// 1-based source [position]: formats Errors().text with line and column
// and sets Errors().pending. Ignored while an error is pending.
void ReportError(const CCode& code, int position, std::string_view message);

}  // namespace vendrel::code
