#include "runtime/actions_support.h"

#include "interpreter/actions.h"
#include "interpreter/function_families.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

interp::RValue CallBuiltinArray(interp::Vm& machine, std::string_view name, CInstance* self,
                                CInstance* other, int argc, interp::RValue* args) {
  interp::RValue result;
  // Looked up at each call, so that an action over a family that is not
  // part of this build does nothing rather than fail.
  const int index = code::FindBuiltinFunction(name);
  if (index >= 0) code::BuiltinFunctionAt(index).handler(machine, self, other, argc, result, args);
  return result;
}

PositionOffset RelativeOffset(const CInstance* self) {
  if (!interp::ActionRelative() || self == nullptr) return {};
  return {self->x, self->y};
}

double RelativeValue(double value, double current) {
  return interp::ActionRelative() ? current + value : value;
}

bool CompareByOperation(double v, double w, const interp::RValue& operation) {
  switch (interp::ArgInt(operation)) {
    case 1:
      return v < w;
    case 2:
      return v > w;
    default:
      return v == w;
  }
}

}  // namespace vendrel::runtime
