// Vm: the interpreter's machine, owning the state that all running code
// shares (the argument slots, the global variables, the variable options and
// the executor's stacks). Built-in functions receive it as the first part of
// their call record (code/function_registry.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/value.h"
#include "interpreter/machine_state.h"
#include "interpreter/variables.h"

namespace vendrel::interp {

// The 16 global argument slots argument0 .. argument15, shared by all code
// and saved around every script call.
inline constexpr int kArgumentSlots = 16;

// The argument slots as they were, for code that sets them for a while
// (actions): save, set with SetArgumentSlot, then restore.
struct SavedArguments {
  RValue values[kArgumentSlots];
  int in_use = 0;
};

// Settings that change how variables behave; the runner copies them from
// the game settings.
struct VariableOptions {
  // Reading a missing variable or element gives real 0 instead of an error.
  bool uninitialized_is_zero = false;
};

// Backward jumps of running code between two interrupt checks.
inline constexpr int kInterruptInterval = 4096;

class Vm {
 public:
  // argument0 .. argument15.
  RValue* ArgumentSlots() { return arguments_; }
  // Slots from this one up are known to hold real 0 (a bound that lets a
  // script call save only the slots in use). Writers of the slots outside
  // the executor go through SetArgumentSlot, which keeps it.
  int ArgumentSlotsInUse() const { return arguments_in_use_; }
  void SetArgumentSlotsInUse(int count) { arguments_in_use_ = count; }
  void SetArgumentSlot(int slot, const RValue& value);
  void SaveArguments(SavedArguments& saved) const;
  void RestoreArguments(const SavedArguments& saved);
  // Every slot back to real 0.
  void ClearArguments();

  // The game's global variables (owner global), alive for the whole run.
  CVariableList globals;
  VariableOptions variable_options;

  // The executor's working state.
  struct ExecutorState {
    // Stack addresses, for the recursion limit.
    uintptr_t stack_base = 0;
    size_t stack_budget = size_t(4) << 20;
    int code_depth = 0;    // running code pieces
    int script_depth = 0;  // running scripts
    // The locals lists of running code pieces, by depth, reused.
    std::vector<std::unique_ptr<CVariableList>> locals_pool;
    // Argument arrays of calls being evaluated, by call nesting.
    std::vector<std::unique_ptr<RValue[]>> argument_frames;
    int call_depth = 0;
    // Argument slots saved around script calls.
    std::vector<RValue> saved_arguments;
    size_t saved_top = 0;
    // The bytecode machine's frames and with statements.
    MachineState machine;
    // Asked every kInterruptInterval backward jumps of running code; true
    // ends the running code piece with an error, so that a loop that never
    // ends can be stopped from outside. Null: never asked.
    bool (*interrupt_requested)() = nullptr;
    int jumps_until_interrupt_check = 0;
  };
  ExecutorState executor;

 private:
  RValue arguments_[kArgumentSlots];
  int arguments_in_use_ = 0;
};

namespace detail {
extern Vm g_vm;
}

// The machine that runs the game's code. Code that is not handed a machine
// (event dispatch, the game loop, tests) reaches it here; built-in functions
// use the one in their call record.
inline Vm& TheVm() { return detail::g_vm; }

}  // namespace vendrel::interp
