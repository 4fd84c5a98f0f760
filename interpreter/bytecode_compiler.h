// Translates a checked code tree into bytecode (interpreter/bytecode.h).
#pragma once

#include <memory>

#include "interpreter/bytecode.h"

namespace vendrel::code {
class CCode;
}

namespace vendrel::interp {

// The bytecode of compiled [code] (a program or an expression). Every tree
// translates; constructs that cannot run report their error when reached,
// as the tree would.
std::shared_ptr<const Program> CompileBytecode(const code::CCode& code);

}  // namespace vendrel::interp
