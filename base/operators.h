// The unary and binary operators of the game language, shared by the
// interpreter and the compiler's constant folding. An operator reports its
// failure as data (the error message), so each caller decides what a
// failure is: a run-time error of the running code, or a compile error.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/value.h"

namespace vendrel::interp {

// The operator codes, which are also the compiler's token codes of the
// operators (code/tokens.h takes them from here).
namespace operation {
inline constexpr int32_t kAssign = 101;  // := or =; inside an expression = compares
inline constexpr int32_t kAnd = 201;     // && and
inline constexpr int32_t kOr = 202;      // || or
inline constexpr int32_t kNot = 203;     // ! not
inline constexpr int32_t kLess = 204;
inline constexpr int32_t kLessEqual = 205;
inline constexpr int32_t kEqual = 206;
inline constexpr int32_t kNotEqual = 207;  // != <>
inline constexpr int32_t kGreaterEqual = 208;
inline constexpr int32_t kGreater = 209;
inline constexpr int32_t kPlus = 210;
inline constexpr int32_t kMinus = 211;
inline constexpr int32_t kTimes = 212;
inline constexpr int32_t kSlash = 213;
inline constexpr int32_t kDiv = 214;
inline constexpr int32_t kMod = 215;
inline constexpr int32_t kXor = 216;  // ^^ xor
inline constexpr int32_t kBitOr = 217;
inline constexpr int32_t kBitAnd = 218;
inline constexpr int32_t kBitXor = 219;
inline constexpr int32_t kBitNot = 220;
inline constexpr int32_t kShiftLeft = 221;
inline constexpr int32_t kShiftRight = 222;
}  // namespace operation

// The outcome of an operator: success, or the message of its failure.
struct [[nodiscard]] OperationResult {
  const char* error = nullptr;  // null when the operator succeeded
  bool ok() const { return error == nullptr; }
};

// Applies the unary operator [op] (an operator code) to [value] in place.
OperationResult ApplyUnary(int op, RValue& value);
// left = left [op] right, both operands already evaluated.
OperationResult ApplyBinary(int op, const RValue& right, RValue& left);

// Integer conversions of the operators: rounding to 64 bits, and the
// truncated 32-bit quotient of div and mod.
inline int64_t ToInt64(double value) { return RoundHalfEven(value); }
// Outside the 32-bit range the result is left open; it saturates here
// rather than invoke undefined behaviour. NaN gives 0.
// Inside the range the conversion itself truncates toward zero, which
// spares a call of trunc.
inline int32_t TruncatedQuotient(double left, double right) {
  const double quotient = left / right;
  if (!(quotient == quotient)) return 0;
  if (quotient <= -2147483648.0) return INT32_MIN;
  if (quotient >= 2147483647.0) return INT32_MAX;
  return int32_t(quotient);
}

}  // namespace vendrel::interp
