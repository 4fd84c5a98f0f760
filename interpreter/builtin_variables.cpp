/*
 * Keeps the built-in variable registry. RegisterBuiltinVariable gets each name's id from the
 * compiler's name table and appends its getter and setter at that id's position; GetBuiltin and
 * SetBuiltin dispatch by id. Alongside it, a per-id table records which argument slot a variable
 * reads, published through detail so ArgumentSlotOf can answer inline. The argument,
 * error_occurred and error_last accessors reach the VM's argument slots and the shared error state
 * and ignore the instance.
 */
#include "interpreter/builtin_variables.h"

#include <vector>

#include "code/errors.h"
#include "code/variable_names.h"

namespace vendrel::interp {

namespace {

struct Registry {
  std::vector<RBuiltinVariable> entries;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Argument slots by id, filled at registration (see ArgumentSlotOf).
int8_t g_argument_slot_table[code::kMaxBuiltinVariables] = {};

// One getter per slot, with the slot fixed at compile time, so each slot has its own function
// address that RegisterBuiltinVariable can recognise.
template <int kSlot>
bool GetArgumentSlot(runtime::CInstance*, int, RValue& out) {
  out = TheVm().ArgumentSlot(kSlot);
  return true;
}

template <int kSlot>
bool SetArgumentSlotValue(runtime::CInstance*, int, const RValue& value) {
  TheVm().SetArgumentSlot(kSlot, value);
  return true;
}

}  // namespace

namespace detail {
const int8_t* g_argument_slots = g_argument_slot_table;
// Set to the highest id registered plus one; ids at or above it are not argument variables.
int g_argument_slot_count = 0;
}  // namespace detail

int RegisterBuiltinVariable(std::string_view name, BuiltinGetter getter, BuiltinSetter setter) {
  Registry& registry = TheRegistry();
  // The id must equal the position at which the entry is appended below, since BuiltinVariableAt
  // indexes entries by id.
  const int id = code::AddBuiltinVariableName(name);
  if (id < 0) return -1;
  int argument_slot = -1;
  // A getter that is one of kArgumentGetters marks an argument variable; registering with
  // kArgumentGetters[3] records slot 3.
  for (int slot = 0; slot < kArgumentSlots; ++slot)
    if (getter == kArgumentGetters[slot]) argument_slot = slot;
  registry.entries.push_back(
      {code::BuiltinVariableName(id), getter, setter, setter != nullptr, argument_slot});
  g_argument_slot_table[id] = int8_t(argument_slot);
  detail::g_argument_slot_count = id + 1;
  return id;
}

const RBuiltinVariable* BuiltinVariableAt(int id) {
  const Registry& registry = TheRegistry();
  if (id < 0 || id >= int(registry.entries.size())) return nullptr;
  return &registry.entries[size_t(id)];
}

bool GetBuiltin(int id, runtime::CInstance* instance, int index, RValue& out) {
  const RBuiltinVariable* variable = BuiltinVariableAt(id);
  if (variable == nullptr || variable->getter == nullptr) return false;
  return variable->getter(instance, index, out);
}

bool SetBuiltin(int id, runtime::CInstance* instance, int index, const RValue& value) {
  const RBuiltinVariable* variable = BuiltinVariableAt(id);
  if (variable == nullptr || !variable->writable || variable->setter == nullptr) return false;
  return variable->setter(instance, index, value);
}

const BuiltinGetter kArgumentGetters[kArgumentSlots] = {
    &GetArgumentSlot<0>, &GetArgumentSlot<1>, &GetArgumentSlot<2>, &GetArgumentSlot<3>, &GetArgumentSlot<4>, &GetArgumentSlot<5>, &GetArgumentSlot<6>, &GetArgumentSlot<7>, &GetArgumentSlot<8>, &GetArgumentSlot<9>, &GetArgumentSlot<10>, &GetArgumentSlot<11>, &GetArgumentSlot<12>, &GetArgumentSlot<13>, &GetArgumentSlot<14>, &GetArgumentSlot<15>};
const BuiltinSetter kArgumentSetters[kArgumentSlots] = {
    &SetArgumentSlotValue<0>, &SetArgumentSlotValue<1>, &SetArgumentSlotValue<2>, &SetArgumentSlotValue<3>, &SetArgumentSlotValue<4>, &SetArgumentSlotValue<5>, &SetArgumentSlotValue<6>, &SetArgumentSlotValue<7>, &SetArgumentSlotValue<8>, &SetArgumentSlotValue<9>, &SetArgumentSlotValue<10>, &SetArgumentSlotValue<11>, &SetArgumentSlotValue<12>, &SetArgumentSlotValue<13>, &SetArgumentSlotValue<14>, &SetArgumentSlotValue<15>};

bool GetArgumentArray(runtime::CInstance*, int index, RValue& out) {
  // For example, argument[20] reads argument0.
  out = TheVm().ArgumentSlot(index >= 0 && index < kArgumentSlots ? index : 0);
  return true;
}

bool SetArgumentArray(runtime::CInstance*, int index, const RValue& value) {
  TheVm().SetArgumentSlot(index >= 0 && index < kArgumentSlots ? index : 0, value);
  return true;
}

bool GetErrorOccurred(runtime::CInstance*, int, RValue& out) {
  out.SetReal(code::Errors().error_occurred ? 1.0 : 0.0);
  return true;
}

bool SetErrorOccurred(runtime::CInstance*, int, const RValue& value) {
  // Any real below 0.5, and any non-real, clears the flag.
  code::Errors().error_occurred = value.IsReal() && value.real >= 0.5;
  return true;
}

bool GetErrorLast(runtime::CInstance*, int, RValue& out) {
  out.SetString(code::Errors().last_error);
  return true;
}

bool SetErrorLast(runtime::CInstance*, int, const RValue& value) {
  // A non-string value clears the last error text.
  code::Errors().last_error = value.IsString() ? value.str : std::string();
  return true;
}

}  // namespace vendrel::interp
