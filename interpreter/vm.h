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

// The 16 argument slots argument0 .. argument15, shared by all code. A
// script call gives the script a window of its own (16 values, in the
// caller's registers when the bytecode machine calls), so that the caller's
// slots need no saving.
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
  // argument[slot]: real 0 from ArgumentSlotsInUse() up, whatever the
  // window holds there.
  const RValue& ArgumentSlot(int slot) const {
    return slot < arguments_in_use_ ? arguments_[slot] : kZeroArgument;
  }
  // Slots from this one up read as real 0 (a bound that spares a script
  // call from clearing the slots its caller does not pass).
  int ArgumentSlotsInUse() const { return arguments_in_use_; }
  void SetArgumentSlot(int slot, const RValue& value);
  void SaveArguments(SavedArguments& saved) const;
  void RestoreArguments(const SavedArguments& saved);
  // Every slot back to real 0.
  void ClearArguments();

  // The window of a script call: its slots and how many are in use.
  struct ArgumentWindow {
    RValue* slots;
    int in_use;
  };
  // Makes [slots] (room for kArgumentSlots values, owned by the caller and
  // left alone until LeaveArgumentWindow) the argument slots, the first
  // [count] in use; gives the window to restore.
  ArgumentWindow EnterArgumentWindow(RValue* slots, int count) {
    const ArgumentWindow previous{arguments_, arguments_in_use_};
    arguments_ = slots;
    arguments_in_use_ = count;
    return previous;
  }
  void LeaveArgumentWindow(ArgumentWindow previous) {
    arguments_ = previous.slots;
    arguments_in_use_ = previous.in_use;
  }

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
  static const RValue kZeroArgument;
  // The slots of code that no script call runs (events, the game loop).
  RValue outer_arguments_[kArgumentSlots];
  RValue* arguments_ = outer_arguments_;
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
