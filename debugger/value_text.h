// How the debug window writes values and variables: the value text of a
// watch or variable, and the lines of the information windows.
#pragma once

#include <string>
#include <string_view>

#include "base/value.h"

namespace vendrel::debugger {

// A string unchanged; a real as an integer when it is one (to 1e-12), else
// with the fewest of 2, 4, 6, 8 or 10 decimals that hold it (to 1e-12),
// after rounding to 10 significant digits.
std::string ValueText(const interp::RValue& value);

// "NAME:" padded with spaces to 20 characters, the value text, CR LF; any
// character with code 0 is dropped.
std::string VariableLine(std::string_view name, const interp::RValue& value);

// 32 underscores and CR LF, between the groups of an information window.
inline constexpr std::string_view kSeparatorLine = "________________________________\r\n";

}  // namespace vendrel::debugger
