// The bytecode a code tree is translated into before it runs: a register
// machine. A code piece's `var` locals are registers 0 .. local_count - 1,
// its temporaries the registers after them; operands below 0 name entries
// of the constant pool (operand -1 - k is constant k).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/value.h"

namespace vendrel::interp {

// The instructions, listed once so that the enum and the machine's
// dispatch table follow the same order.
#define VENDREL_OPCODES(X)                                                          \
  /* Moves. A "local" source is checked: an unassigned local is an error. */       \
  X(kLoadConstant) /* a = constants[b] */                                           \
  X(kGetLocal)     /* a = local b, checked */                                       \
  X(kGetArgument)  /* a = argument slot b (argument0 .. argument15) */            \
  X(kToResult)     /* result slot = operand b; c = 1: b is a temporary, moved */    \
  /* Variables other than scalar locals; b is the access (Program::accesses). */   \
  X(kGetVariable)  /* a = variable; c: the register holding the combined index, or -1 */ \
  X(kSetVariable)  /* variable = a; c as above */                                   \
  X(kOwner)        /* a = owner code from operand b (checked and rounded) */        \
  X(kIndex)        /* a = array index from operand b (checked, in range) */         \
  X(kIndex2)       /* a = a * 32000 + array index from operand b */                 \
  /* Arithmetic and comparisons: a = b op c. The token code is in the site. */     \
  X(kAdd) X(kSubtract) X(kMultiply) X(kDivide) X(kIntDivide) X(kModulo)             \
  X(kLess) X(kLessEqual) X(kEqual) X(kNotEqual) X(kGreaterEqual) X(kGreater)        \
  X(kAnd) X(kOr)                                                                    \
  X(kBinary) /* any other binary operator */                                        \
  X(kNegate) /* a = -b */                                                           \
  X(kUnary)  /* any other unary operator */                                         \
  /* Compare b with c and jump to a when the comparison is false. */               \
  X(kJumpUnlessLess) X(kJumpUnlessLessEqual) X(kJumpUnlessEqual)                    \
  X(kJumpUnlessNotEqual) X(kJumpUnlessGreaterEqual) X(kJumpUnlessGreater)           \
  /* The test at the bottom of a loop: compare b with c and jump back to a */      \
  /* when the comparison holds (a backward jump, as kJump). */                     \
  X(kLoopIfLess) X(kLoopIfLessEqual) X(kLoopIfEqual)                                \
  X(kLoopIfNotEqual) X(kLoopIfGreaterEqual) X(kLoopIfGreater)                       \
  X(kJump)            /* to a */                                                    \
  X(kJumpIfNotAbove)  /* to a unless operand b > 0.5 (the if test) */               \
  X(kJumpIfBelow)     /* to a if operand b < 0.5 (while and for) */                 \
  X(kJumpIfNotBelow)  /* to a if operand b >= 0.5 (until) */                        \
  X(kRepeatCount)     /* a = the rounded count from operand b */                    \
  X(kRepeatStep)      /* if counter a <= 0 jump to b; else counter a -= 1 */        \
  /* Calls: arguments in registers b .. b + c - 1; the function in the site. */    \
  /* Destination register a, or kResultSlot. */                                     \
  X(kCallBuiltin)                                                                   \
  X(kCallScript)                                                                    \
  X(kCallScriptValue) /* as kCallScript, the destination first set to real 0 */     \
  /* switch: jump to b when operand a has the same kind and value as operand c. */ \
  X(kJumpIfSame)                                                                    \
  /* with: kWithBegin chooses the instances from operand b and jumps to a when */  \
  /* there is none; kWithNext moves to the next one, jumping to a (the body) */    \
  /* while there is one; kWithEnd restores self and other. */                       \
  X(kWithBegin) X(kWithNext) X(kWithEnd)                                            \
  X(kExit)                                                                          \
  X(kFail) /* report message b at the site's position */

#define VENDREL_OPCODE_ENUMERATOR(name) name,
enum class Op : uint8_t { VENDREL_OPCODES(VENDREL_OPCODE_ENUMERATOR) };
#undef VENDREL_OPCODE_ENUMERATOR

// Destination meaning the code piece's result slot.
inline constexpr int32_t kResultSlot = -1000000;

struct Instruction {
  Op op;
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

// Where an instruction reports its errors, and what it needs besides its
// operands.
struct Site {
  int32_t position = 0;  // of the operation itself (the right operand for binaries)
  // Positions at which an unassigned local operand b or c is reported.
  int32_t b_position = 0;
  int32_t c_position = 0;
  // Binary and unary: the token code. Calls: the function index.
  int32_t detail = 0;
  // Operand b is the target of a compound assignment: it is read after
  // operand c, the value.
  bool operand_is_target = false;
  // Loop tests (kLoopIf...): the loop's position, where an interrupted
  // loop is reported.
  int32_t loop_position = 0;
};

// How a variable other than a scalar local is reached.
struct VariableAccess {
  int32_t id = 0;
  // A fixed owner code, or kDynamicOwner: the owner is in register owner_register.
  int32_t owner = 0;
  int32_t owner_register = 0;
  int32_t local = -1;  // owner local: the local's register, or -1 when undeclared
  int32_t position = 0;
  // Where the variable was last found in its list, tried first next time.
  mutable int32_t hint = 0;
};
inline constexpr int32_t kDynamicOwner = INT32_MIN;

struct Program {
  std::vector<Instruction> code;
  std::vector<Site> sites;  // one per instruction
  std::vector<RValue> constants;
  std::vector<VariableAccess> accesses;
  std::vector<std::string> messages;
  std::vector<int32_t> local_ids;  // variable id of each local register
  int32_t register_count = 0;      // locals and temporaries
  bool uses_local_arrays = false;
  bool uses_with = false;
};

}  // namespace vendrel::interp
