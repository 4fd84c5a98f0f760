// The operators applied within a piece of code: a failing operator becomes
// the code's error (ReportError) at [position], a compile error while
// constants are folded and a run-time error while the code runs.
#pragma once

#include "base/value.h"

namespace vendrel::code {

class CCode;

// Both return false after reporting the failure.
bool ApplyUnary(const CCode& code, int position, int op, interp::RValue& value);
// [position] is that of the right operand's node.
bool ApplyBinary(const CCode& code, int position, int op, const interp::RValue& right,
                 interp::RValue& left);

}  // namespace vendrel::code
