/*
 * Runs the action lists of object events and time lines, and prepares their actions for running.
 * PrepareAction turns each action into a form the runner reads directly: code and variable actions
 * become compiled code, and each argument becomes either a fixed value or a compiled expression.
 * The Prepare functions below do this for every object event and time-line moment, recording in
 * the error context where each action lies. RunActionList drives an ActionRunner over one list,
 * which handles blocks, questions with else, repeats and exit, and stops the list as soon as a
 * room change is pending. Lists being run are kept on a stack, so work handed to
 * WhenActionListsIdle waits until the outermost list has finished.
 */
#include "interpreter/actions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/code.h"
#include "code/errors.h"
#include "code/function_registry.h"
#include "interpreter/builtin_variables.h"
#include "interpreter/error_display.h"
#include "interpreter/run_code.h"
#include "interpreter/vm.h"
#include "resources/game_resources.h"
#include "runtime/game_state.h"

namespace vendrel::interp {

namespace {

using resources::CAction;
using resources::CEvent;
using runtime::CInstance;

// Separates an error's heading from the compiler's message in the reports shown by CompileOrReport
// and RunLibraryCode.
constexpr char kCR = '\r';
// Room for every argument a handler may read, whatever the action stores.
constexpr int kHandlerArguments = 16;

// The relative flag of the action being performed, which handlers read through ActionRelative. A
// code action puts back the previous value when it ends; a function action leaves its own value
// set.
bool g_relative = false;

// A pending room change ends every list being run, so each runner step checks it before and after
// performing anything.
bool Pending() { return runtime::RoomChangePending(); }

// Fills [values] with the arguments of [action], evaluating those that are
// not fixed for [self] and [other].
void EvaluateArguments(CAction& action, CInstance* self, CInstance* other, RValue* values) {
  // argument_count is clamped to the stored arguments, and a negative count evaluates none. Fixed
  // arguments are copied; the rest run as expressions with this self and other, so an argument
  // such as x refers to the instance performing the action.
  const int count = std::min<int>(action.argument_count, CAction::kMaxArguments);
  for (int i = 0; i < count; ++i) {
    code::CCode* argument = action.argument_codes[size_t(i)].get();
    if (argument == nullptr) {
      values[i] = action.argument_values[size_t(i)];
    } else {
      values[i] = RValue();
      interp::RunCode(self, other, *argument, values[i]);
    }
  }
}

// Calls the action's function or runs its code for [self] and [other];
// [answer] receives the function's result or the code's value.
void PerformAction(CAction& action, CInstance* self, CInstance* other, RValue& answer) {
  // Cleared first, so an unknown function, an uncompiled code action or an unknown execution type
  // leaves answer empty, which Ask treats as no.
  answer = RValue();
  if (action.execution_type == resources::kExecuteFunction) {
    g_relative = action.may_be_relative && action.relative;
    RValue args[kHandlerArguments];
    EvaluateArguments(action, self, other, args);
    if (action.function < 0 || action.function >= code::BuiltinFunctionCount()) {
      // The game needs an action function this build does not provide;
      // running on as if it had worked would hide that.
      interp::ShowRunError("Unknown action function " + action.function_name, false);
      return;
    }
    // The handler gets the clamped count, while args has room for kHandlerArguments entries, so
    // any entries past the count stay empty RValues.
    code::BuiltinFunctionAt(action.function)
        .handler(TheVm(), self, other, std::min<int>(action.argument_count, CAction::kMaxArguments),
                 answer, args);
  } else if (action.execution_type == resources::kExecuteCode) {
    if (action.compiled == nullptr) return;
    const int count = std::min<int>(action.argument_count, CAction::kMaxArguments);
    Vm& vm = TheVm();
    RValue saved[CAction::kMaxArguments];
    // The argument slots are shared VM state. A code action fills argument0 and the following
    // slots for its own code, then puts back the caller's values, so an action run from inside
    // other code does not clobber that code's arguments. Only the first count slots are saved and
    // restored.
    for (int i = 0; i < count; ++i) saved[i] = vm.ArgumentSlot(i);
    const bool saved_relative = g_relative;
    g_relative = action.may_be_relative && action.relative;
    RValue values[CAction::kMaxArguments];
    // Arguments are evaluated before the slots are overwritten, so their expressions still see the
    // caller's argument values.
    EvaluateArguments(action, self, other, values);
    for (int i = 0; i < count; ++i) vm.SetArgumentSlot(i, values[i]);
    interp::RunCode(self, other, *action.compiled, answer);
    for (int i = 0; i < count; ++i) vm.SetArgumentSlot(i, saved[i]);
    g_relative = saved_relative;
  }
}

bool Ask(CAction& action, CInstance* self, CInstance* other) {
  // An action that executes nothing answers false, whatever its not_flag says.
  if (action.execution_type == resources::kExecuteNothing) return false;
  RValue answer;
  PerformAction(action, self, other, answer);
  // Only a real of 0.5 or more is yes; a string or an empty answer is no. With not_flag set the
  // result flips, so an answer of 0.2 gives true.
  const bool yes = answer.IsReal() && answer.real >= 0.5;
  return action.not_flag ? !yes : yes;
}

// Whether [action] has been through PrepareAction: code and variable
// actions have become plain code actions, code is compiled, and every
// argument is fixed or compiled.
bool IsPrepared(const CAction& action) {
  if (action.kind == resources::kActionCode || action.kind == resources::kActionVariable)
    return false;
  // An empty code text is left uncompiled and still counts as prepared; PerformAction then does
  // nothing for it.
  if (action.execution_type == resources::kExecuteCode && action.compiled == nullptr &&
      !action.code.empty())
    return false;
  const int count = std::min<int>(action.argument_count, CAction::kMaxArguments);
  // Kind -1 marks an argument whose value is fixed; every other kind needs compiled code.
  for (int i = 0; i < count; ++i)
    if (action.argument_kinds[size_t(i)] != -1 && action.argument_codes[size_t(i)] == nullptr)
      return false;
  return true;
}

// Object targets are resource indices from 0; the callers handle -1 and -2 before this check.
bool IsObjectIndex(int applies_to) {
  return applies_to >= 0 && applies_to < resources::Resources().objects.Count();
}

// Runs one action list for a pair of instances.
class ActionRunner {
 public:
  // Holds the list by reference and indexes into its actions, so the list must outlive Run and
  // keep its actions in place meanwhile.
  ActionRunner(CEvent& list, CInstance* self, CInstance* other)
      : list_(list), self_(self), other_(other) {}

  // Each step returns the index of the next action to run; the loop ends once that index reaches
  // or passes the end of the list.
  void Run() {
    int index = 0;
    while (index < list_.Count()) index = RunAction(index);
  }

 private:
  bool Past(int index) const { return index < 0 || index >= list_.Count(); }
  CAction& At(int index) { return list_.actions[size_t(index)]; }
  void SetContext(int index) { interp::ErrorContext().action_index = index; }

  // Performs the action at index together with what it controls (a block's contents, a question's
  // then and else parts, a repeat's body) and returns the index after all of it, or kStopList.
  int RunAction(int index) {
    if (Past(index) || Pending()) return kStopList;
    CAction& action = At(index);
    // Actions added while the game runs are prepared when they first run.
    if (!IsPrepared(action)) {
      SetContext(index);
      // A failed preparation has already been shown as a fatal error, and the rest of the list is
      // abandoned.
      if (!PrepareAction(action)) return kStopList;
    }
    int next;
    if (action.kind == resources::kActionBeginBlock)
      next = RunBlock(index);
    else if (action.kind == resources::kActionRepeat)
      next = RunRepeat(index);
    else if (action.is_question)
      next = RunQuestion(index);
    else
      next = RunNormal(index);
    // A room change requested by anything this action ran ends the list here.
    return Pending() ? kStopList : next;
  }

  // Runs the actions between a begin block and its end block. RunAction consumes any nested block
  // whole, so the first end block seen at this level is the matching one. A list that ends without
  // one yields an index past the end, which stops the list.
  int RunBlock(int index) {
    index += 1;
    while (!Past(index) && At(index).kind != resources::kActionEndBlock) index = RunAction(index);
    // kStopList is passed up unchanged instead of being stepped past.
    return index == kStopList ? kStopList : index + 1;
  }

  // Walks past the action at index without performing it, grouping actions as RunAction does: a
  // block with its contents, and a question or repeat together with the one action or block it
  // controls.
  int SkipAction(int index) {
    if (Past(index)) return kStopList;
    CAction& action = At(index);
    if (action.kind == resources::kActionBeginBlock) {
      index += 1;
      while (!Past(index) && At(index).kind != resources::kActionEndBlock)
        index = SkipAction(index);
      return index == kStopList ? kStopList : index + 1;
    }
    if (action.is_question || action.kind == resources::kActionRepeat)
      return SkipAction(index + 1);
    return index + 1;
  }

  int RunNormal(int index) {
    if (Past(index) || Pending()) return kStopList;
    SetContext(index);
    CAction& action = At(index);
    // An exit action ends the whole list, including any block or repeat it sits in, since
    // kStopList travels up through every caller.
    if (action.kind == resources::kActionExit) return kStopList;
    RValue ignored;
    // When applies_to cannot be set, the action applies to self. -2 swaps the pair, so other
    // performs the action with self as its other. An object index performs it once per live
    // instance of that object's family in the current room, each with this list's other. Any other
    // value performs nothing.
    const int target = action.applies_to_settable ? action.applies_to : -1;
    if (target == -1) {
      PerformAction(action, self_, other_, ignored);
    } else if (target == -2) {
      PerformAction(action, other_, self_, ignored);
    } else if (IsObjectIndex(target)) {
      runtime::CRunRoom* room = runtime::CurrentRoom();
      for (int i = 0; room != nullptr && i < room->FamilyCount(target); ++i) {
        CInstance* instance = room->FamilyAt(target, i);
        if (instance == nullptr || instance->destroyed) continue;
        PerformAction(action, instance, other_, ignored);
        // Checked after each instance, so a room change started by one instance keeps the
        // remaining instances from acting.
        if (Pending()) return kStopList;
      }
    }
    return Pending() ? kStopList : index + 1;
  }

  int RunQuestion(int index) {
    if (Past(index) || Pending()) return kStopList;
    SetContext(index);
    CAction& action = At(index);
    const int target = action.applies_to_settable ? action.applies_to : -1;
    // Starts true, so an object target with no instances, no current room, or an unrecognised
    // target lets the controlled action run.
    bool answer = true;
    if (target == -1) {
      answer = Ask(action, self_, other_);
    } else if (target == -2) {
      answer = Ask(action, other_, self_);
    } else if (IsObjectIndex(target)) {
      runtime::CRunRoom* room = runtime::CurrentRoom();
      for (int i = 0; room != nullptr && i < room->FamilyCount(target); ++i) {
        CInstance* instance = room->FamilyAt(target, i);
        if (instance == nullptr || instance->destroyed) continue;
        const bool yes = Ask(action, instance, other_);
        if (Pending()) return kStopList;
        // For an object target every live instance must answer yes; the first no ends the asking.
        if (!yes) {
          answer = false;
          break;
        }
      }
    }
    if (Pending()) return kStopList;
    // The action after the question is its then part; if an else follows that, the action after
    // the else runs only on a no. For example, with the question at 3, its action at 4, else at 5
    // and the else action at 6, a yes runs 4 and skips 6, and a no skips 4 and runs 6.
    int next = answer ? RunAction(index + 1) : SkipAction(index + 1);
    if (!Past(next) && At(next).kind == resources::kActionElse)
      next = answer ? SkipAction(next + 1) : RunAction(next + 1);
    return Pending() ? kStopList : next;
  }

  int RunRepeat(int index) {
    if (Past(index) || Pending()) return kStopList;
    SetContext(index);
    CAction& action = At(index);
    RValue count_value = action.argument_values[0];
    if (code::CCode* argument = action.argument_codes[0].get()) {
      count_value = RValue();
      interp::RunCode(self_, other_, *argument, count_value);
    }
    if (Pending()) return kStopList;
    // A non-real count repeats nothing. A real is rounded half to even, so 2.5 runs the body twice
    // and 3.5 runs it four times; counts of 0 or less run it never.
    const int64_t count = count_value.IsReal() ? RoundHalfEven(count_value.real) : 0;
    for (int64_t i = 0; i < count; ++i) {
      if (RunAction(index + 1) == kStopList || Pending()) return kStopList;
    }
    // After the last pass the body is skipped once more to find the index after it.
    return SkipAction(index + 1);
  }

  CEvent& list_;
  CInstance* self_;
  CInstance* other_;
};

// Compiles [source] into [code] as a program or an expression; on failure
// shows [what] with the compiler's message as a fatal error.
bool CompileOrReport(std::unique_ptr<code::CCode>& code, const std::string& source,
                     bool expression, const std::string& what) {
  // A fresh code object replaces any earlier one; on failure it is dropped, so the action still
  // counts as unprepared.
  code = std::make_unique<code::CCode>(source, expression);
  if (code->Compile()) return true;
  // The error is shown as fatal, and the pending flag is cleared once the message has been shown.
  interp::ShowRunError(what + kCR + code::Errors().text, true);
  code::Errors().pending = false;
  code.reset();
  return false;
}

// The lists being run, innermost last.
std::vector<const CEvent*>& RunningLists() {
  // Built on first use. Only RunActionList pushes and pops it, so its size is the depth of lists
  // running inside one another.
  static std::vector<const CEvent*> lists;
  return lists;
}

std::vector<std::function<void()>>& IdleWork() {
  static std::vector<std::function<void()>> work;
  return work;
}

void RunIdleWork() {
  // Work may queue more work; each batch is taken out before it runs.
  while (!IdleWork().empty()) {
    std::vector<std::function<void()>> batch;
    batch.swap(IdleWork());
    for (std::function<void()>& work : batch) work();
  }
}

bool PrepareList(CEvent& list) {
  for (int i = 0; i < list.Count(); ++i) {
    // The error context records which action is being prepared, so a compilation error can point
    // at it. Preparation stops at the first failure.
    interp::ErrorContext().action_index = i;
    if (!PrepareAction(list.actions[size_t(i)])) return false;
  }
  return true;
}

}  // namespace

bool ActionRelative() { return g_relative; }
void SetActionRelative(bool relative) { g_relative = relative; }

void RunActionList(CEvent& list, CInstance* self, CInstance* other) {
  RunningLists().push_back(&list);
  // The destructor pops this list and, once the outermost list has finished, runs the queued idle
  // work. Because it is a destructor, this also happens when Run leaves by an exception.
  struct Finish {
    ~Finish() {
      std::vector<const CEvent*>& running = RunningLists();
      running.pop_back();
      if (running.empty()) RunIdleWork();
    }
  } finish;
  ActionRunner(list, self, other).Run();
}

bool ActionListRunning(const CEvent& list) {
  for (const CEvent* running : RunningLists())
    if (running == &list) return true;
  return false;
}

// With no list running, the work runs at once; otherwise it waits until the outermost list
// returns, so it never runs while a runner is walking a list.
void WhenActionListsIdle(std::function<void()> work) {
  if (RunningLists().empty()) {
    work();
    return;
  }
  IdleWork().push_back(std::move(work));
}

// Prepares the action in place. A variable action with texts hp and 5 becomes the code hp = 5, or
// hp += 5 when relative; a code action's first text becomes its code. Both are then left with no
// arguments, since their texts have become the code.
bool PrepareAction(CAction& action) {
  if (IsPrepared(action)) return true;
  if (action.kind == resources::kActionVariable || action.kind == resources::kActionCode) {
    if (action.kind == resources::kActionVariable)
      action.code = action.argument_texts[0] + (action.relative ? " += " : " = ") +
                    action.argument_texts[1];
    else
      action.code = action.argument_texts[0];
    action.kind = resources::kActionNormal;
    action.execution_type = resources::kExecuteCode;
    action.argument_count = 0;
  }
  if (action.execution_type == resources::kExecuteCode &&
      !CompileOrReport(action.compiled, action.code, false, "COMPILATION ERROR in code action"))
    return false;
  // A negative argument count prepares no arguments.
  const int count = std::min<int>(std::max<int>(action.argument_count, 0), CAction::kMaxArguments);
  for (int i = 0; i < count; ++i) {
    int32_t& kind = action.argument_kinds[size_t(i)];
    const std::string& text = action.argument_texts[size_t(i)];
    // Kind 2 is settled by its text. A text starting with a quote is compiled as an expression
    // (0); anything else, including an empty text, is taken as plain text (1).
    if (kind == 2) kind = !text.empty() && (text[0] == '\'' || text[0] == '"') ? 0 : 1;
    // Kinds 1 and 15 are used as strings exactly as written and are never compiled.
    if (kind == 1 || kind == 15) {
      action.argument_values[size_t(i)] = RValue(text);
      kind = -1;
      continue;
    }
    std::unique_ptr<code::CCode>& argument = action.argument_codes[size_t(i)];
    if (!CompileOrReport(argument, text, true,
                         "COMPILATION ERROR in argument " + std::to_string(i)))
      return false;
    // An expression that compiles to a constant is stored as a value and its code is dropped, so
    // it is not evaluated each time the action runs.
    if (argument->kind == code::CodeKind::Constant) {
      action.argument_values[size_t(i)] = argument->constant;
      argument.reset();
      kind = -1;
    }
  }
  // The texts have served their purpose.
  for (std::string& text : action.argument_texts) std::string().swap(text);
  // Swapping with a fresh string gives up the storage, which clear() would keep.
  std::string().swap(action.code);
  return true;
}

// Prepares every time-line moment, giving errors the time line's index, the time-line event type
// and the moment's step. The first failure stops everything and returns false.
bool PrepareTimeLineActions() {
  auto& time_lines = resources::Resources().time_lines;
  interp::RunErrorContext& context = interp::ErrorContext();
  for (int t = 0; t < time_lines.Count(); ++t) {
    resources::CTimeLine* line = time_lines.Get(t);
    if (line == nullptr) continue;
    for (resources::RMoment& moment : line->moments) {
      context.object_index = t;
      context.event_type = interp::kTimeLineEvent;
      context.event_number = moment.step;
      if (!PrepareList(moment.event)) return false;
    }
  }
  return true;
}

// Prepares every event of every object, with the object index, event type and event number as
// error context, and stops at the first failure.
bool PrepareObjectActions() {
  auto& objects = resources::Resources().objects;
  interp::RunErrorContext& context = interp::ErrorContext();
  for (int k = 0; k < objects.Count(); ++k) {
    resources::CObject* object = objects.Get(k);
    if (object == nullptr) continue;
    for (int type = 0; type < resources::kEventTypeCount; ++type) {
      for (auto& [number, event] : object->events[size_t(type)]) {
        context.object_index = k;
        context.event_type = type;
        context.event_number = number;
        if (!PrepareList(event)) return false;
      }
    }
  }
  return true;
}

// Compiles and runs each non-empty library text in order. A text that fails to compile is shown as
// a fatal error and skipped, while the others still run. Each text runs with one temporary
// instance as both self and other, and its result is discarded.
void RunLibraryCode() {
  for (const std::string& text : resources::Resources().library_code) {
    if (text.empty()) continue;
    code::CCode library(text, false);
    if (!library.Compile()) {
      interp::ShowError(std::string("COMPILATION ERROR in library initialization code") + kCR +
                          code::Errors().text,
                      true);
      code::Errors().pending = false;
      continue;
    }
    CInstance temporary(0, 0, 0.0, 0.0);
    RValue result;
    interp::RunCode(&temporary, &temporary, library, result);
  }
}

}  // namespace vendrel::interp
