/*
 * Wraps the interpreter's unary and binary operators for game code, passing each result through
 * Reported so that a failing operator becomes the code's error at the given source position.
 */
#include "code/code_operators.h"

#include "base/operators.h"
#include "code/errors.h"

namespace vendrel::code {

namespace {

// True when the operation succeeded; otherwise reports result.error at [position] and gives false,
// so the caller can stop at once.
bool Reported(const CCode& code, int position, interp::OperationResult result) {
  if (result.ok()) return true;
  ReportError(code, position, result.error);
  return false;
}

}  // namespace

bool ApplyUnary(const CCode& code, int position, int op, interp::RValue& value) {
  return Reported(code, position, interp::ApplyUnary(op, value));
}

bool ApplyBinary(const CCode& code, int position, int op, const interp::RValue& right,
                 interp::RValue& left) {
  return Reported(code, position, interp::ApplyBinary(op, right, left));
}

}  // namespace vendrel::code
