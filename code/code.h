// CCode: one piece of game code (a program or an expression), compiled once
// through the four passes and executed any number of times for a pair of
// instances.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/value.h"
#include "code/tree.h"

namespace vendrel::interp {
struct Program;
}

namespace vendrel::code {

enum class CodeKind : int32_t {
  Program = 1,     // scripts, code actions, creation code
  Expression = 2,  // action arguments, constant values
  Constant = 3,    // an expression that compiled to a single value
};

class CCode {
 public:
  explicit CCode(std::string code_source = {}, bool expression = false);

  // Runs the four passes. Fails (error pending, see code/errors.h) on the
  // first error and when the code has been compiled before.
  bool Compile();

  CodeKind kind = CodeKind::Program;
  bool compiled = false;
  std::string source;
  RToken root;
  interp::RValue constant;  // kind Constant: the value
  // The bytecode the interpreter runs, made from root on the first run.
  std::shared_ptr<const interp::Program> bytecode;
};

}  // namespace vendrel::code
