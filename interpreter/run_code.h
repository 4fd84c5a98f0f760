// Running a compiled piece of code for a pair of instances, with the three
// ways of dealing with a failure: left pending, shown, or read as "ERROR".
#pragma once

#include "base/value.h"
#include "code/code.h"

namespace vendrel::runtime {
class CInstance;
}

namespace vendrel::interp {

// Runs compiled [code] for [self] with [other], the result going into
// [result]. On failure the error stays pending (Errors().text).
bool ExecuteCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
                 interp::RValue& result);
// ExecuteCode; a failure is shown as a non-fatal run-time error and the
// pending error is cleared.
bool RunCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
             interp::RValue& result);
// ExecuteCode; on failure [result] becomes the string "ERROR" and the error
// stays pending, not shown.
bool EvaluateCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
                  interp::RValue& result);

}  // namespace vendrel::interp
