// The bytecode machine: runs the register code of interpreter/bytecode.h.
#pragma once

#include "interpreter/bytecode.h"
#include "interpreter/executor.h"

namespace vendrel::interp {

// Runs [program], the bytecode of context.code, for context.self and
// context.other, its result going into [result]. Returns kStatusNormal,
// kStatusExit or kStatusError (the message pending).
int RunBytecode(const Program& program, ExecContext& context, RValue& result);

}  // namespace vendrel::interp
