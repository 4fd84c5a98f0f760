// The working state of the bytecode machine (interpreter/machine.h) that
// outlives one code piece: register files reused by nesting depth and the
// with statements being run.
#pragma once

#include <memory>
#include <vector>

#include "base/value.h"
#include "interpreter/variables.h"

namespace vendrel::runtime {
class CInstance;
}

namespace vendrel::interp {

// The instances a running with statement visits, and the self and other
// it restores.
struct WithState {
  enum class Mode { kOne, kActive, kFamily } mode = Mode::kOne;
  runtime::CInstance* single = nullptr;
  int object = 0;
  int position = 0;
  int count = 0;
  runtime::CInstance* saved_self = nullptr;
  runtime::CInstance* saved_other = nullptr;
};

// Storage of a running code piece, kept per nesting depth and reused, so
// that a frame's registers never move while code it calls runs.
struct FrameStorage {
  std::vector<RValue> registers;
  std::vector<RVariable> local_arrays;  // arrays of the locals, when used
  CVariableList undeclared_locals;      // local.x for names not declared with var
};

struct MachineState {
  std::vector<std::unique_ptr<FrameStorage>> frames;
  std::vector<WithState> withs;
};

}  // namespace vendrel::interp
