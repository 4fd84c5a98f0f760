// The registry of built-in variables: names such as x, score or argument0
// that game code reads and writes like variables but that getter and setter
// routines serve. A built-in variable's id is its registry position; the
// names themselves sit in code/variable_names.h, where the compiler finds
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/value.h"
#include "interpreter/vm.h"

namespace vendrel::runtime {
class CInstance;
}

namespace vendrel::interp {

// [index] is the combined array index; global variables ignore [instance].
using BuiltinGetter = bool (*)(runtime::CInstance* instance, int index, RValue& out);
using BuiltinSetter = bool (*)(runtime::CInstance* instance, int index, const RValue& value);

struct RBuiltinVariable {
  std::string_view name;  // at most 64 characters, held by code/variable_names.h
  BuiltinGetter getter = nullptr;
  BuiltinSetter setter = nullptr;
  bool writable = false;  // exactly when there is a setter
  // argument0 .. argument15: the slot, which the executor reads directly;
  // -1 for every other variable.
  int argument_slot = -1;
};

// Appends a variable and returns its id. A 501st entry shows "INTERNAL
// ERROR: Adding too many variables", registers nothing and returns -1.
// Looking a name up is code::FindBuiltinVariable.
int RegisterBuiltinVariable(std::string_view name, BuiltinGetter getter, BuiltinSetter setter);
// The entry of [id], or null outside the registry.
const RBuiltinVariable* BuiltinVariableAt(int id);
// The argument slot that built-in variable [id] reads, or -1.
inline int ArgumentSlotOf(int id);

// Calls the getter; false for an unknown id.
bool GetBuiltin(int id, runtime::CInstance* instance, int index, RValue& out);
// Calls the setter; false for an unknown id or a read-only variable.
bool SetBuiltin(int id, runtime::CInstance* instance, int index, const RValue& value);

// Getters and setters of the interpreter-owned built-in variables, for the
// table that registers all built-in variables in their fixed order.
// argument[i] (an index outside 0..15 means 0):
bool GetArgumentArray(runtime::CInstance* instance, int index, RValue& out);
bool SetArgumentArray(runtime::CInstance* instance, int index, const RValue& value);
// argument0 .. argument15, indexed by slot.
extern const BuiltinGetter kArgumentGetters[kArgumentSlots];
extern const BuiltinSetter kArgumentSetters[kArgumentSlots];
// error_occurred (set true by a value of 0.5 or more) and error_last.
bool GetErrorOccurred(runtime::CInstance* instance, int index, RValue& out);
bool SetErrorOccurred(runtime::CInstance* instance, int index, const RValue& value);
bool GetErrorLast(runtime::CInstance* instance, int index, RValue& out);
bool SetErrorLast(runtime::CInstance* instance, int index, const RValue& value);

namespace detail {
// Argument slots by id, kept by RegisterBuiltinVariable.
extern const int8_t* g_argument_slots;
extern int g_argument_slot_count;
}  // namespace detail

inline int ArgumentSlotOf(int id) {
  return id >= 0 && id < detail::g_argument_slot_count ? detail::g_argument_slots[id] : -1;
}

}  // namespace vendrel::interp
