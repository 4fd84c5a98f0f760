#include "interpreter/vm.h"

namespace vendrel::interp {

namespace detail {
// Constant-initialised, so usable from any static initialiser.
constinit Vm g_vm;
}  // namespace detail

const RValue Vm::kZeroArgument;

void Vm::SetArgumentSlot(int slot, const RValue& value) {
  if (slot < 0 || slot >= kArgumentSlots) return;
  // Slots skipped over held real 0 as far as readers could tell.
  for (int i = arguments_in_use_; i < slot; ++i) arguments_[i].SetReal(0.0);
  arguments_[slot] = value;
  if (slot >= arguments_in_use_) arguments_in_use_ = slot + 1;
}

void Vm::SaveArguments(SavedArguments& saved) const {
  saved.in_use = arguments_in_use_;
  for (int i = 0; i < arguments_in_use_; ++i) saved.values[i] = arguments_[i];
}

void Vm::RestoreArguments(const SavedArguments& saved) {
  for (int i = 0; i < saved.in_use; ++i) arguments_[i] = saved.values[i];
  arguments_in_use_ = saved.in_use;
}

void Vm::ClearArguments() { arguments_in_use_ = 0; }

}  // namespace vendrel::interp
