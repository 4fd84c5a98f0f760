#include "interpreter/run_code.h"

#include <new>
#include <stdexcept>

#include "code/errors.h"
#include "interpreter/error_display.h"
#include "interpreter/executor.h"

namespace vendrel::interp {

bool ExecuteCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
                 interp::RValue& result) {
  code::Errors().pending = false;
  if (!code.compiled) {
    code::ReportError(code, 0, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code.kind == code::CodeKind::Constant) {
    result = code.constant;
    return true;
  }
  if (self == nullptr || other == nullptr) {
    code::ReportError(code, 0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  try {
    return RunCompiledCode(self, other, code, result);
  } catch (const std::bad_alloc&) {
    // The piece of code stops as at any run-time error; the game goes on
    // with the memory its data released on the way out.
  } catch (const std::length_error&) {
    // A string or array longer than the library can hold.
  }
  code::ReportError(code, 0, "Out of memory.");
  return false;
}

bool RunCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
             interp::RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  ShowRunError(code::Errors().text, false);
  code::Errors().pending = false;
  return false;
}

bool EvaluateCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
                  interp::RValue& result) {
  if (ExecuteCode(self, other, code, result)) return true;
  result.SetString("ERROR");
  return false;
}

}  // namespace vendrel::interp
