// The executor: runs compiled code pieces (through the bytecode machine,
// interpreter/machine.h), calls scripts with their argument slots, routes
// variable reads and writes by owner code, and limits the depth of nested
// code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/value.h"
#include "interpreter/variables.h"

namespace vendrel::code {
class CCode;
}
namespace vendrel::runtime {
class CInstance;
}

namespace vendrel::interp {

// How a code piece ended.
inline constexpr int kStatusNormal = 0;
inline constexpr int kStatusError = -1;  // the message is pending
inline constexpr int kStatusExit = -2;   // exit or return

// Owner codes of variables and with.
inline constexpr int kOwnerSelf = -1;
inline constexpr int kOwnerOther = -2;
inline constexpr int kOwnerAll = -3;
inline constexpr int kOwnerNoone = -4;
inline constexpr int kOwnerGlobal = -5;
inline constexpr int kOwnerUnwritten = -6;
inline constexpr int kOwnerLocal = -7;

// One running piece of code.
struct ExecContext {
  runtime::CInstance* self = nullptr;
  runtime::CInstance* other = nullptr;
  // The var locals; null until the first assignment to one.
  CVariableList* locals = nullptr;
  const code::CCode* code = nullptr;
  int depth = 0;  // nesting of running code pieces, for the locals pool
};

// Runs [code] (compiled, of kind Program or Expression) for [self] and
// [other]; used by ExecuteCode (run_code.h) once the instances are checked.
bool RunCompiledCode(runtime::CInstance* self, runtime::CInstance* other, code::CCode& code,
                     RValue& result);


// Calls script [script_index] with [argc] arguments for [self] and [other],
// its result going into [destination]. The script's argument slots are a
// window of their own (Vm::EnterArgumentWindow); the caller's are left as
// they are. On failure the pending error gets the prefix "In script NAME:"
// and [destination] holds "ERROR".
bool CallScript(int script_index, runtime::CInstance* self, runtime::CInstance* other,
                RValue& destination, const RValue* args, int argc);
// As CallScript, the arguments already in [window], which has room for
// kArgumentSlots values and serves as the script's argument slots (the
// bytecode machine passes its call's registers).
bool CallScriptInWindow(int script_index, runtime::CInstance* self, runtime::CInstance* other,
                        RValue& destination, RValue* window, int argc);

// Variable access by owner code (see kOwner...).
bool ReadVariable(ExecContext& context, int owner, int id, int index, RValue& out);
bool WriteVariable(ExecContext& context, int owner, int id, int index, const RValue& value);
bool GetInstanceVariable(runtime::CInstance* instance, int id, int index, RValue& out);
bool SetInstanceVariable(runtime::CInstance* instance, int id, int index, const RValue& value);

// True when the machine stack is too deep for another script call, which
// then fails with kScriptStackMessage.
bool ScriptStackExhausted();
inline constexpr char kScriptStackMessage[] = "Stack overflow: too many nested script calls.";

// Nested code pieces and script calls may use this much of the stack
// before they fail with a run-time error instead of overflowing it.
void SetStackBudget(size_t bytes);
size_t StackBudget();

}  // namespace vendrel::interp
