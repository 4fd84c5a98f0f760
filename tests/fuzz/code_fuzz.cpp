// Compiles arbitrary text as game code and runs what compiles, for an
// instance in an empty room. Any input must end in a compile error, a
// run-time error or a result, never in a fault.
//
// Programs that build strings are only compiled, not run, and programs
// that repeat strings are skipped: both may rightly ask for gigabytes.
// Loops are stopped after 64 turns by the interrupt check.
#include <cstdint>
#include <string>

#include "code/code.h"
#include "code/errors.h"
#include "interpreter/function_families.h"
#include "interpreter/value.h"
#include "interpreter/vm.h"
#include "runtime/instance.h"

using namespace vendrel;

namespace {

int g_checks_left = 0;

bool StopLongRuns() { return --g_checks_left < 0; }

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  code::ErrorSettings() = code::ErrorOptions{false, false, false};
  interp::RegisterMathFunctions();
  interp::Vm::ExecutorState& executor = interp::TheVm().executor;
  executor.interrupt_requested = StopLongRuns;
  // Little room for arrays: every loop turn may add a row of 32000 values.
  executor.stack_budget = size_t(1) << 20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Deeper nesting than short inputs allow exhausts the parser's stack.
  if (size == 0 || size > 512) return 0;
  SetUpOnce();
  // The first byte chooses program or expression and the variable option.
  const bool expression = (data[0] & 1) != 0;
  interp::TheVm().variable_options.uninitialized_is_zero = (data[0] & 2) != 0;
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool has_strings = source.find_first_of("\"'") != std::string::npos;
  if (has_strings && source.find('*') != std::string::npos) return 0;

  code::CCode code(source, expression);
  if (!code.Compile() || has_strings) return 0;
  runtime::CInstance self(runtime::kFirstInstanceId, 0);
  interp::RValue result;
  g_checks_left = 0;
  interp::TheVm().executor.jumps_until_interrupt_check = 64;
  code::ExecuteCode(&self, &self, code, result);
  interp::TheVm().globals.Clear();
  return 0;
}
