#include "runner/compile_check.h"

#include "code/errors.h"
#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "runner/builtin_families.h"
#include "runtime/builtin_variables.h"

namespace vendrel::runner {

void PrepareCompileCheck() {
  // The names code may use: built-in functions, variables and constants,
  // then the game's own (resources, scripts, constants) once it is loaded.
  RegisterAllFunctionFamilies();
  runtime::RegisterBuiltinVariables();
  interp::ErrorSettings() = interp::ErrorOptions{false, false, false};
}

void ClearCompileError() {
  code::Errors() = code::ErrorState();
  interp::ErrorContext() = interp::RunErrorContext();
}

bool CompileAction(resources::CAction& action) { return interp::PrepareAction(action); }

}  // namespace vendrel::runner
