/*
 * Applies the language's operators to RValue in place, writing each result into the left or only
 * operand and returning a message instead of throwing. Each failure returns before that operand is
 * written, so a caller sees it unchanged. Reals count as true at 0.5 or more. Bitwise and shift
 * operators round their operands half to even to 64-bit integers and store the result back as a
 * double. Strings take part only in comparisons, + as concatenation and real * string as
 * repetition.
 */
#include "base/operators.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vendrel::interp {

namespace {

// The message is a string literal with static storage, so the returned pointer stays valid for the
// caller to report later.
OperationResult Fail(const char* message) { return {message}; }

// Same threshold as IsTrue in value.h: 0.49 is false and 0.5 is true.
bool Truth(double value) { return value >= 0.5; }

// The longest string a repetition may build (1 GiB).
constexpr uint64_t kMaxRepeatedLength = uint64_t(1) << 30;

// The comparison [op] of two values of the same kind. Reals compare their
// difference with 0 exactly; strings compare bytes as unsigned values, a
// prefix being smaller.
bool Compare(int op, const RValue& left, const RValue& right) {
  double difference = 0.0;
  if (left.IsReal()) {
    difference = left.real - right.real;
  } else {
    const int order = left.str.compare(right.str);
    // Collapses the byte comparison to -1, 0 or 1, so reals and strings share the switch below.
    difference = order < 0 ? -1.0 : (order > 0 ? 1.0 : 0.0);
  }
  switch (op) {
    // Inside an expression := is a comparison, so it tests equality like =.
    case operation::kAssign:
    case operation::kEqual:
      return difference == 0.0;
    case operation::kNotEqual:
      return difference != 0.0;
    case operation::kLess:
      return difference < 0.0;
    case operation::kLessEqual:
      return difference <= 0.0;
    case operation::kGreaterEqual:
      return difference >= 0.0;
    // Only kGreater reaches this, because ApplyBinary calls Compare for the seven comparison codes
    // alone.
    default:
      return difference > 0.0;
  }
}

// A negative count such as -1 becomes 2^64 - 1, which the shift cases treat as 64 or more.
uint64_t ShiftCount(double count) { return uint64_t(ToInt64(count)); }

}  // namespace

OperationResult ApplyUnary(int op, RValue& value) {
  if (op != operation::kNot && op != operation::kPlus && op != operation::kMinus && op != operation::kBitNot)
    return Fail("Internal error: unknown unary operator.");
  if (!value.IsReal()) return Fail("Wrong type of arguments to unary operator.");
  switch (op) {
    case operation::kNot:
      // Maps a true operand to 0 and a false one to 1, e.g. 0.7 -> 0 and 0.2 -> 1.
      value.real = value.real < 0.5 ? 1.0 : 0.0;
      break;
    case operation::kMinus:
      value.real = -value.real;
      break;
    case operation::kBitNot:
      // Rounds first: 2.5 rounds to 2, and ~2 gives -3.
      value.real = double(~ToInt64(value.real));
      break;
    // Unary plus only checks that the operand is a real.
    default:
      break;
  }
  return {};
}

OperationResult ApplyBinary(int op, const RValue& right, RValue& left) {
  const bool reals = left.IsReal() && right.IsReal();
  switch (op) {
    case operation::kAnd:
      if (!reals) return Fail("Wrong type of arguments for &&.");
      left.real = Truth(left.real) && Truth(right.real) ? 1.0 : 0.0;
      return {};
    case operation::kOr:
      if (!reals) return Fail("Wrong type of arguments for ||.");
      left.real = Truth(left.real) || Truth(right.real) ? 1.0 : 0.0;
      return {};
    case operation::kXor:
      if (!reals) return Fail("Wrong type of arguments for ^^.");
      left.real = Truth(left.real) != Truth(right.real) ? 1.0 : 0.0;
      return {};
    case operation::kAssign:
    case operation::kEqual:
    case operation::kNotEqual:
    case operation::kLess:
    case operation::kLessEqual:
    case operation::kGreaterEqual:
    case operation::kGreater: {
      // A real never equals a string; comparing one with the other is an error, not false.
      if (left.kind != right.kind) return Fail("Cannot compare arguments.");
      const bool result = Compare(op, left, right);
      // SetReal drops the text of a string operand, since the result is always a real.
      left.SetReal(result ? 1.0 : 0.0);
      return {};
    }
    case operation::kBitOr:
      if (!reals) return Fail("Wrong type of arguments for |.");
      left.real = double(ToInt64(left.real) | ToInt64(right.real));
      return {};
    case operation::kBitAnd:
      if (!reals) return Fail("Wrong type of arguments for &.");
      left.real = double(ToInt64(left.real) & ToInt64(right.real));
      return {};
    case operation::kBitXor:
      if (!reals) return Fail("Wrong type of arguments for ^.");
      left.real = double(ToInt64(left.real) ^ ToInt64(right.real));
      return {};
    case operation::kShiftLeft: {
      if (!reals) return Fail("Wrong type of arguments for <<.");
      const uint64_t count = ShiftCount(right.real);
      const uint64_t bits = uint64_t(ToInt64(left.real));
      // Counts of 64 and more (and negative ones, as huge unsigned counts)
      // shift every bit out.
      left.real = double(int64_t(count >= 64 ? 0 : bits << count));
      return {};
    }
    case operation::kShiftRight: {
      if (!reals) return Fail("Wrong type of arguments for >>.");
      const uint64_t count = ShiftCount(right.real);
      const uint64_t bits = uint64_t(ToInt64(left.real));
      // The shift is on unsigned bits, so zeros enter from the left: -8 >> 1 gives 2^63 - 4, a
      // large positive number.
      left.real = double(int64_t(count >= 64 ? 0 : bits >> count));
      return {};
    }
    case operation::kPlus:
      if (reals) {
        left.real += right.real;
        return {};
      }
      if (left.IsString() && right.IsString()) {
        // The += goes through SharedString::Mutable, so a text shared with other values is copied
        // before it is appended to.
        left.str += right.str;
        return {};
      }
      return Fail("Wrong type of arguments to +.");
    case operation::kMinus:
      if (!reals) return Fail("Wrong type of arguments to -.");
      left.real -= right.real;
      return {};
    case operation::kTimes:
      if (reals) {
        left.real *= right.real;
        return {};
      }
      // Only real * string repeats; string * real falls through to the type error. For example 3 *
      // "ab" gives "ababab", and a count of 0 or less gives "".
      if (left.IsReal() && right.IsString()) {
        const int64_t times = ToInt64(left.real);
        // A count that would need more memory than a string may hold fails
        // cleanly instead of taking the runner down.
        if (times > 0 && !right.str.empty() &&
            uint64_t(times) > kMaxRepeatedLength / right.str.size())
          return Fail("Out of memory.");
        std::string repeated;
        if (times > 0 && !right.str.empty()) {
          repeated.reserve(right.str.size() * size_t(times));
          for (int64_t i = 0; i < times; ++i) repeated += right.str;
        }
        left.SetString(std::move(repeated));
        return {};
      }
      return Fail("Wrong type of arguments to *.");
    case operation::kSlash:
      if (!reals) return Fail("Wrong type of arguments to /.");
      if (right.real == 0.0) return Fail("Division by 0.");
      left.real /= right.real;
      return {};
    case operation::kDiv:
      if (!reals) return Fail("Wrong type of arguments to div.");
      if (right.real == 0.0) return Fail("Division by 0.");
      // Truncates toward zero: 7 div -2 is -3.5, which becomes -3.
      left.real = double(TruncatedQuotient(left.real, right.real));
      return {};
    case operation::kMod:
      if (!reals) return Fail("Wrong type of arguments to mod.");
      if (right.real == 0.0) return Fail("Modulo by 0.");
      // The remainder takes the sign of the dividend and keeps fractions: 7 mod -2 = 1, -7 mod 2 =
      // -1, 7.5 mod 2 = 1.5.
      left.real = left.real - double(TruncatedQuotient(left.real, right.real)) * right.real;
      return {};
    default:
      return Fail("Internal error: unknown binary operator.");
  }
}

}  // namespace vendrel::interp
