// What the action functions (action_*) share: calling the built-in
// functions they are layered on by name, the relative offset of position
// arguments, and the comparison operation of questions. The action family
// is split by editor tab into runtime/actions_*.cpp; each tab file lists its
// rows, and runtime/functions_actions.cpp registers them as one family.
#pragma once

#include <span>
#include <string_view>

#include "base/value.h"
#include "code/function_registry.h"
#include "interpreter/vm.h"

namespace vendrel::runtime {

class CInstance;

// Calls the built-in function [name] on [machine] for [self] and [other]
// with [argc] arguments from [args]; its result, or real 0 when no family of
// this build provides the function (the action then does nothing).
interp::RValue CallBuiltinArray(interp::Vm& machine, std::string_view name, CInstance* self,
                                CInstance* other, int argc, interp::RValue* args);

// The same with the arguments listed: reals, integers, texts or values.
template <typename... Args>
interp::RValue CallBuiltin(interp::Vm& machine, std::string_view name, CInstance* self,
                           CInstance* other, const Args&... args) {
  interp::RValue values[sizeof...(Args) + 1] = {interp::RValue(args)..., interp::RValue()};
  return CallBuiltinArray(machine, name, self, other, int(sizeof...(Args)), values);
}

// The offset that position arguments take: the calling instance's position
// when the action's relative flag is set, else (0, 0).
struct PositionOffset {
  double x = 0.0;
  double y = 0.0;
};
PositionOffset RelativeOffset(const CInstance* self);

// [value] plus [current] when the relative flag is set (the rows that add
// to what they set).
double RelativeValue(double value, double current);

// The comparison of questions with an operation argument: 1 asks v < w,
// 2 asks v > w, any other value v = w.
bool CompareByOperation(double v, double w, const interp::RValue& operation);

// The rows of each tab of the action library.
std::span<const code::FunctionTableRow> MotionActionRows();
std::span<const code::FunctionTableRow> ObjectActionRows();
std::span<const code::FunctionTableRow> GameActionRows();
std::span<const code::FunctionTableRow> ControlActionRows();
std::span<const code::FunctionTableRow> ScoreActionRows();
std::span<const code::FunctionTableRow> DrawActionRows();
std::span<const code::FunctionTableRow> ParticleActionRows();

}  // namespace vendrel::runtime
