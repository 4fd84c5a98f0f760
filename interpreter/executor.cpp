/*
 * Runs compiled code pieces and scripts, and routes every variable read and write by its owner
 * code to locals, globals, built-ins or instance lists. Shared executor state in the Vm tracks how
 * deeply code and scripts are nested, where the machine stack began, and a pool of local-variable
 * lists with one list per nesting depth. RunCompiledCode records the stack base at the outermost
 * level and refuses to go deeper once the budget is used up. Script calls run inside their own
 * argument window and prefix failed errors with the script's name.
 */
#include "interpreter/executor.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/code.h"
#include "code/errors.h"
#include "code/function_registry.h"
#include "code/variable_names.h"
#include "interpreter/builtin_variables.h"
#include "interpreter/bytecode_compiler.h"
#include "interpreter/machine.h"
#include "interpreter/vm.h"
#include "resources/game_resources.h"
#include "runtime/instance.h"

namespace vendrel::interp {

using runtime::CInstance;

namespace {

constexpr int kFirstUserId = code::kFirstUserVariableId;
// Errors deep inside recursion name at most this many calling scripts.
constexpr int kMaxScriptPrefixes = 64;

// Run-time state shared by all running code --------------------------------

inline Vm::ExecutorState& State() { return TheVm().executor; }

// The address of this call's frame serves as the current stack depth.
inline uintptr_t StackAddress() { return uintptr_t(__builtin_frame_address(0)); }

bool StackExhausted() {
  const Vm::ExecutorState& state = State();
  const uintptr_t here = StackAddress();
  // The stack is assumed to grow downwards. For example, with base 0x20000, current address
  // 0x1F000 and a budget of 4000 bytes, the 4096 bytes used count as exhausted. An address above
  // the base never counts.
  return state.stack_base > here && state.stack_base - here > state.stack_budget;
}

// Copies [source] into [destination] without touching the string of a real.
inline void Assign(RValue& destination, const RValue& source) {
  if (source.IsReal()) {
    destination.SetReal(source.real);
  } else {
    destination.kind = ValueKind::String;
    destination.str = source.str;
  }
}

// Variable storage ----------------------------------------------------------

CVariableList& LocalsForWrite(ExecContext& context) {
  if (context.locals == nullptr) {
    Vm::ExecutorState& state = State();
    auto& pool = state.locals_pool;
    // The pool holds one list per depth, each in its own heap block. Growing the vector moves only
    // the pointers, so lists that outer contexts already point to stay where they are.
    if (pool.size() <= size_t(context.depth)) pool.resize(size_t(context.depth) + 1);
    auto& list = pool[size_t(context.depth)];
    if (!list) list = std::make_unique<CVariableList>();
    // A list is reused by the next piece that runs at this depth, so it is cleared: locals never
    // carry over from an earlier piece.
    list->Clear();
    context.locals = list.get();
  }
  return *context.locals;
}

// The element of a stored variable, or null. [hint] speeds up the search.
inline const RValue* FindInList(CVariableList& list, int id, int index, int32_t& hint) {
  const RVariable* variable = list.Find(id, hint);
  return variable != nullptr ? ElementOf(*variable, index) : nullptr;
}

inline bool ReadList(CVariableList* list, int id, int index, RValue& out, int32_t& hint) {
  if (list != nullptr) {
    if (const RValue* element = FindInList(*list, id, index, hint)) {
      Assign(out, *element);
      return true;
    }
  }
  // With this option, a variable that is missing anywhere reads as 0 instead of failing.
  if (TheVm().variable_options.uninitialized_is_zero) {
    out.SetReal(0.0);
    return true;
  }
  return false;
}

// Reads from one instance: built-in ids through their getter, the others
// from its variable list.
inline bool ReadInstance(CInstance* instance, int id, int index, RValue& out, int32_t& hint) {
  // Ids below the first user id are built-in variables, handled by their getters and never stored
  // in the list.
  if (id < kFirstUserId) return GetBuiltin(id, instance, index, out);
  return ReadList(&instance->variables, id, index, out, hint);
}

inline void WriteList(CVariableList& list, int id, int index, const RValue& value,
                      int32_t& hint) {
  Assign(ElementForWrite(list.FindOrAdd(id, hint), index), value);
}

inline bool WriteInstance(CInstance* instance, int id, int index, const RValue& value,
                          int32_t& hint) {
  if (id < kFirstUserId) return SetBuiltin(id, instance, index, value);
  WriteList(instance->variables, id, index, value, hint);
  return true;
}

// The instance an owner code designates for reading, or null.
CInstance* ReadTarget(const ExecContext& context, int owner) {
  switch (owner) {
    case kOwnerSelf:
    case kOwnerUnwritten:
      return context.self;
    case kOwnerOther:
      return context.other;
    case kOwnerAll:
      // For reading, all means only the first live instance.
      return runtime::FirstLiveInstance();
    default:
      // Values at or above kFirstInstanceId are instance ids. Lower non-negative values are object
      // indices, read from the first live instance of that family.
      if (owner >= runtime::kFirstInstanceId) return runtime::FindLiveInstance(owner);
      if (owner >= 0) return runtime::FirstLiveFamilyInstance(owner);
      return nullptr;
  }
}

bool ReadVariableHinted(ExecContext& context, int owner, int id, int index, RValue& out,
                        int32_t& hint) {
  switch (owner) {
    case kOwnerLocal:
      // Locals that were never assigned have no list yet, so the read fails without checking the
      // zero option.
      if (context.locals == nullptr) return false;
      return ReadList(context.locals, id, index, out, hint);
    case kOwnerNoone:
      return false;
    case kOwnerGlobal:
      return ReadList(&TheVm().globals, id, index, out, hint);
    default: {
      CInstance* instance = ReadTarget(context, owner);
      return instance != nullptr && ReadInstance(instance, id, index, out, hint);
    }
  }
}

bool WriteVariableHinted(ExecContext& context, int owner, int id, int index, const RValue& value,
                         int32_t& hint) {
  switch (owner) {
    case kOwnerLocal:
      // Writing a local creates the list for this depth on the first write.
      WriteList(LocalsForWrite(context), id, index, value, hint);
      return true;
    case kOwnerNoone:
      return false;
    case kOwnerSelf:
    case kOwnerUnwritten:
      return WriteInstance(context.self, id, index, value, hint);
    case kOwnerGlobal:
      WriteList(TheVm().globals, id, index, value, hint);
      return true;
    case kOwnerOther:
      return WriteInstance(context.other, id, index, value, hint);
    case kOwnerAll: {
      bool result = true;
      // The same hint is shared across instances. The result is that of the last instance written,
      // and true when no instance is written at all.
      const int count = runtime::ActiveInstanceCount();
      for (int i = 0; i < count; ++i) {
        CInstance* instance = runtime::ActiveInstanceAt(i);
        if (instance != nullptr && !instance->destroyed)
          result = WriteInstance(instance, id, index, value, hint);
      }
      return result;
    }
    default:
      if (owner >= runtime::kFirstInstanceId) {
        CInstance* instance = runtime::FindLiveInstance(owner);
        // An instance id that names no live instance is reported as success, with nothing written.
        return instance == nullptr || WriteInstance(instance, id, index, value, hint);
      }
      if (owner >= 0) {
        bool result = true;
        const int count = runtime::FamilyInstanceCount(owner);
        for (int i = 0; i < count; ++i) {
          CInstance* instance = runtime::FamilyInstanceAt(owner, i);
          if (instance != nullptr && !instance->destroyed)
            result = WriteInstance(instance, id, index, value, hint);
        }
        return result;
      }
      return false;
  }
}

}  // namespace

// Variables by owner ----------------------------------------------------------

bool ReadVariable(ExecContext& context, int owner, int id, int index, RValue& out) {
  // Each public call starts with a fresh hint. Only the internal paths carry a hint from one call
  // to the next.
  int32_t hint = -1;
  return ReadVariableHinted(context, owner, id, index, out, hint);
}

bool WriteVariable(ExecContext& context, int owner, int id, int index, const RValue& value) {
  int32_t hint = -1;
  return WriteVariableHinted(context, owner, id, index, value, hint);
}

bool GetInstanceVariable(CInstance* instance, int id, int index, RValue& out) {
  int32_t hint = -1;
  return ReadInstance(instance, id, index, out, hint);
}

bool SetInstanceVariable(CInstance* instance, int id, int index, const RValue& value) {
  int32_t hint = -1;
  return WriteInstance(instance, id, index, value, hint);
}

// Code pieces and scripts -------------------------------------------------------

bool RunCompiledCode(CInstance* self, CInstance* other, code::CCode& code, RValue& result) {
  Vm::ExecutorState& state = State();
  // Only the outermost piece sets the base, so nested pieces measure their depth from the same
  // point.
  if (state.code_depth == 0) state.stack_base = StackAddress();
  if (StackExhausted()) {
    code::ReportError(code, 0, kScriptStackMessage);
    return false;
  }
  ExecContext context;
  context.self = self;
  context.other = other;
  context.code = &code;
  context.depth = state.code_depth;
  // The guard undoes the depth increment on every return path below.
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& value) : depth(value) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(state.code_depth);

  // Code is compiled to bytecode the first time it runs, and the result is cached on the code.
  if (code.bytecode == nullptr) code.bytecode = CompileBytecode(code);
  const int status = RunBytecode(*code.bytecode, context, result);
  // An exit or return counts as success. Only kStatusError fails.
  return status != kStatusError;
}

bool CallScriptInWindow(int script_index, CInstance* self, CInstance* other, RValue& destination,
                        RValue* window, int argc) {
  resources::CScript* script = resources::Resources().scripts.Get(script_index);
  if (script == nullptr || script->code == nullptr) return false;
  Vm& vm = TheVm();
  Vm::ExecutorState& state = vm.executor;
  const Vm::ArgumentWindow caller_window =
      vm.EnterArgumentWindow(window, std::clamp(argc, 0, kArgumentSlots));

  // EvaluateCode, without its layers: scripts are programs.
  code::CCode& script_code = *script->code;
  // Any error left pending from earlier is cleared so that only this script's failure is reported.
  code::Errors().pending = false;
  bool ok = false;
  if (!script_code.compiled) {
    code::ReportError(script_code, 0, "Internal Error: Executing non-compiled code.");
  } else if (self == nullptr || other == nullptr) {
    code::ReportError(script_code, 0, "Internal Error: Executing code for nil instance.");
  } else {
    ++state.script_depth;
    ok = RunCompiledCode(self, other, script_code, destination);
    // script_depth counts the script calls that are running and decides below which ones add a
    // name prefix.
    --state.script_depth;
  }
  vm.LeaveArgumentWindow(caller_window);
  if (!ok) destination.SetString("ERROR");
  // By this point the depth has been decremented, so the outermost script checks 0. In a failing
  // chain of 100 nested calls, only the 64 outermost calls, those at depths 0 to 63, add "In
  // script NAME:", and the innermost name is added last.
  if (!ok && state.script_depth < kMaxScriptPrefixes) {
    code::ErrorState& errors = code::Errors();
    errors.text = "In script " + resources::Resources().scripts.Name(script_index) + ":\r" +
                  errors.text;
  }
  return ok;
}

bool CallScript(int script_index, CInstance* self, CInstance* other, RValue& destination,
                const RValue* args, int argc) {
  // Arguments past kArgumentSlots are dropped.
  argc = std::clamp(argc, 0, kArgumentSlots);
  RValue window[kArgumentSlots];
  // The values are copied into a local window, so the script's changes to its argument slots never
  // reach the caller's array.
  for (int i = 0; i < argc; ++i) Assign(window[i], args[i]);
  return CallScriptInWindow(script_index, self, other, destination, window, argc);
}

bool ScriptStackExhausted() { return StackExhausted(); }

void SetStackBudget(size_t bytes) { State().stack_budget = bytes; }
size_t StackBudget() { return State().stack_budget; }

}  // namespace vendrel::interp
