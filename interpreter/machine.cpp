/*
 * Executes a compiled Program: RunBytecode builds a Frame over the program, the caller's
 * ExecContext and a result slot, and Frame::Run jumps from instruction to instruction through a
 * table of label addresses until kExit, kFail or an error. A Frame takes its registers and local
 * arrays from a FrameStorage kept per call depth in the machine, so storage at a depth is reused
 * from run to run and every run first marks its locals unassigned. Real-only arithmetic and
 * comparisons are done inline; other operand kinds go through the Slow helpers and the shared
 * ApplyBinary and ApplyUnary routines. A with statement pushes a WithState on the machine's stack,
 * swaps self and other while it visits each instance, and restores them at kWithEnd or when the
 * Frame is destroyed.
 */
#include "interpreter/machine.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/operators.h"
#include "code/code.h"
#include "code/code_operators.h"
#include "code/errors.h"
#include "code/function_registry.h"
#include "code/tokens.h"
#include "code/variable_names.h"
#include "interpreter/builtin_variables.h"
#include "interpreter/vm.h"
#include "runtime/instance.h"

namespace vendrel::interp {

namespace {

namespace token = code::token;
using runtime::CInstance;

// Ids below this are built-in variables or argument slots, answered by GetBuiltin, SetBuiltin or
// ArgumentSlot; ids from here on are user variables stored in variable lists.
constexpr int kFirstUserId = code::kFirstUserVariableId;
// Reported when the interrupt callback asks to stop, at a backward kJump or a taken loop test.
const char kInterruptedMessage[] = "Code interrupted.";

// The kind of a local register that has not been assigned yet. It never
// leaves the machine: every instruction that reads a local checks it.
constexpr ValueKind kUnassigned = static_cast<ValueKind>(2);

// What an unassigned local reads as when uninitialized_is_zero is on.
const RValue kZero;

// Grows the machine's frame list with fresh storage until depth exists; asking for depth 2 with
// one entry pushes two. Each FrameStorage sits behind a unique_ptr, so a reference handed out
// earlier stays valid when the vector later reallocates.
FrameStorage& StorageAt(Vm& vm, int depth) {
  auto& frames = vm.executor.machine.frames;
  while (frames.size() <= size_t(depth)) frames.push_back(std::make_unique<FrameStorage>());
  return *frames[size_t(depth)];
}

// Empties a string value's text before it becomes Real, keeping the rule that only String values
// carry text.
inline void SetReal(RValue& value, double real) {
  if (value.kind == ValueKind::String) value.str.clear();
  value.kind = ValueKind::Real;
  value.real = real;
}

// Anything that is not Real is copied as a String, so an unassigned local must be resolved by
// Assigned before it reaches here.
inline void Copy(RValue& destination, const RValue& source) {
  if (source.kind == ValueKind::Real) {
    SetReal(destination, source.real);
  } else {
    destination.kind = ValueKind::String;
    destination.str = source.str;
  }
}

// Copies a temporary that is not needed afterwards: its string moves.
inline void Move(RValue& destination, RValue& source) {
  // The swap leaves the destination's former text in the source, which stays a String; only call
  // this on values that are not read again.
  if (source.kind == ValueKind::Real) {
    SetReal(destination, source.real);
  } else {
    destination.kind = ValueKind::String;
    destination.str.swap(source.str);
  }
}

// Strict equality: a real never matches a string (1 is not "1"), and reals compare with ==, so NaN
// never matches itself.
inline bool SameValue(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return false;
  return a.IsReal() ? a.real == b.real : a.str == b.str;
}

// For index 0 the message names only the variable; any other index adds the out-of-bounds clause,
// since either may have caused the miss.
std::string UnknownVariableMessage(int id, int index) {
  std::string message = "Unknown variable " + code::VariableName(id);
  if (index != 0) message += " or array index out of bounds";
  return message;
}

// Rounds half to even and clamps into int32: 2.5 gives 2, 3.5 gives 4, 1e12 gives INT32_MAX.
inline int32_t ClampedOwner(double value) {
  return int32_t(std::clamp<int64_t>(RoundHalfEven(value), INT32_MIN, INT32_MAX));
}

// Yields the next instance of a with loop, or nullptr when done; count was fixed when the with
// began, and null or destroyed entries are skipped.
CInstance* NextWithInstance(WithState& with) {
  switch (with.mode) {
    case WithState::Mode::kOne:
      // The single instance is offered only on the first call; a null single ends the loop at
      // once.
      return with.position++ == 0 ? with.single : nullptr;
    case WithState::Mode::kActive:
      while (with.position < with.count) {
        CInstance* instance = runtime::ActiveInstanceAt(with.position++);
        if (instance != nullptr && !instance->destroyed) return instance;
      }
      return nullptr;
    case WithState::Mode::kFamily:
      while (with.position < with.count) {
        CInstance* instance = runtime::FamilyInstanceAt(with.object, with.position++);
        if (instance != nullptr && !instance->destroyed) return instance;
      }
      return nullptr;
  }
  return nullptr;
}

// One run of a Program. Operands are registers when non-negative and constants when negative; the
// first local_ids.size() registers hold the scalar locals. self_ and other_ start from the context
// and change only through with statements; context_ itself is never modified.
class Frame {
 public:
  Frame(const Program& program, ExecContext& context, RValue& result)
      : program_(program),
        context_(context),
        result_(result),
        constants_(program.constants.data()),
        storage_(StorageAt(vm_, context.depth)),
        with_base_(vm_.executor.machine.withs.size()) {
    // Registers only grow, so storage reused at this depth keeps the largest size any program
    // needed.
    auto& registers = storage_.registers;
    if (registers.size() < size_t(program.register_count))
      registers.resize(size_t(program.register_count));
    // This pointer stays valid only while this storage's register vector is not resized.
    registers_ = registers.data();
    // Clearing the text before marking a local unassigned matters: SetReal only clears String
    // values, so leftover text would otherwise survive into a later real.
    for (size_t i = 0; i < program.local_ids.size(); ++i) {
      RValue& local = registers_[i];
      if (local.kind == ValueKind::String) local.str.clear();
      local.kind = kUnassigned;
    }
    // Arrays are emptied so elements written by an earlier run at this depth do not reappear.
    if (program.uses_local_arrays) {
      storage_.local_arrays.resize(program.local_ids.size());
      for (RVariable& local : storage_.local_arrays) local.array.clear();
    }
    undeclared_used_ = false;
  }
  // Undeclared locals live in the shared per-depth storage; clearing them here stops them leaking
  // into the next run at this depth.
  ~Frame() {
    if (undeclared_used_) storage_.undeclared_locals.Clear();
    // Only code with a with statement pushes any (and leaves them on an error).
    if (program_.uses_with) vm_.executor.machine.withs.resize(with_base_);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  int Run();

 private:
  // Operand 3 reads register 3; -1 reads constant 0 and -4 reads constant 3.
  const RValue& Operand(int operand) const {
    return operand >= 0 ? registers_[operand] : constants_[-1 - operand];
  }
  // kResultSlot writes straight into the caller's result instead of a register.
  RValue& Destination(int target) { return target == kResultSlot ? result_ : registers_[target]; }
  bool IsLocal(int operand) const { return operand >= 0 && size_t(operand) < program_.local_ids.size(); }

  // Returns kStatusError so callers can write return Fail(...).
  int Fail(int position, std::string_view message) {
    code::ReportError(*context_.code, position, message);
    return kStatusError;
  }

  // An operand that may be an unassigned local: false after reporting it;
  // with uninitialized_is_zero on, [value] is redirected to a real 0.
  bool Assigned(int operand, int position, const RValue*& value) {
    if (value->kind != kUnassigned) return true;
    if (vm_.variable_options.uninitialized_is_zero) {
      value = &kZero;
      return true;
    }
    // Only local registers are ever set to kUnassigned (in the constructor), so operand is a valid
    // index into local_ids here.
    Fail(position, UnknownVariableMessage(program_.local_ids[size_t(operand)], 0));
    return false;
  }

  // Counts a backward jump; now and then asks whether to stop.
  bool Interrupted() {
    // The counter drops on each backward jump; only every kInterruptInterval jumps is the optional
    // callback asked, which keeps tight loops cheap.
    Vm::ExecutorState& state = vm_.executor;
    if (--state.jumps_until_interrupt_check > 0) return false;
    state.jumps_until_interrupt_check = kInterruptInterval;
    return state.interrupt_requested != nullptr && state.interrupt_requested();
  }

  bool SlowBinary(const Instruction& instruction, const Site& site);
  bool SlowUnary(const Instruction& instruction, const Site& site);
  // The truth test of a condition operand: false after an error.
  bool ConditionValue(const Instruction& instruction, const Site& site, double& value);
  // Sets holds to the comparison's truth; false after an error has been reported.
  bool SlowCompareJump(const Instruction& instruction, const Site& site, bool& holds);

  // Variables other than scalar locals.
  bool GetVariable(const VariableAccess& access, int index, RValue& out);
  bool SetVariable(const VariableAccess& access, int index, const RValue& value);
  // kDynamicOwner means kOwner computed the owner at run time into a register, where it was stored
  // as a clamped whole real; truncation reads it back unchanged.
  int OwnerOf(const VariableAccess& access) const {
    return access.owner == kDynamicOwner ? int(registers_[access.owner_register].real)
                                         : access.owner;
  }
  // Marks the list as used so the destructor clears it and OwnerContext passes it on.
  CVariableList& UndeclaredLocals() {
    undeclared_used_ = true;
    return storage_.undeclared_locals;
  }
  // Copies the caller's context with the current self and other, which a with may have changed,
  // and with the undeclared locals only if this run created any.
  ExecContext OwnerContext() {
    ExecContext context = context_;
    context.self = self_;
    context.other = other_;
    context.locals = undeclared_used_ ? &storage_.undeclared_locals : nullptr;
    return context;
  }

  int Call(const Instruction& instruction, const Site& site);
  int BeginWith(const Instruction& instruction, const Site& site, bool& entered);

  // Must stay the first member: storage_ and with_base_ are initialised from it, and members
  // initialise in declaration order.
  Vm& vm_ = TheVm();
  const Program& program_;
  ExecContext& context_;
  RValue& result_;
  const RValue* constants_;
  FrameStorage& storage_;
  // Size of the machine's with stack on entry; the destructor trims back to it.
  size_t with_base_;
  RValue* registers_ = nullptr;
  CInstance* self_ = context_.self;
  CInstance* other_ = context_.other;
  bool undeclared_used_ = false;
};

// Arithmetic and comparison of two reals; false for an operator (or a zero
// divisor) that needs the general routine.
inline bool RealBinary(int op, double left, double right, double& result) {
  // Only reals reach here. A zero divisor returns false so ApplyBinary handles it. For 7 and 2,
  // div gives TruncatedQuotient 3 and mod gives 7 - 3 * 2 = 1.
  switch (op) {
    case token::kPlus:
      result = left + right;
      return true;
    case token::kMinus:
      result = left - right;
      return true;
    case token::kTimes:
      result = left * right;
      return true;
    case token::kSlash:
      if (right == 0.0) return false;
      result = left / right;
      return true;
    case token::kDiv:
      if (right == 0.0) return false;
      result = double(TruncatedQuotient(left, right));
      return true;
    case token::kMod:
      if (right == 0.0) return false;
      result = left - double(TruncatedQuotient(left, right)) * right;
      return true;
    default:
      return false;
  }
}

// Computes into a temporary before writing register a, because a may be the same register as
// either operand. operand_is_target only swaps which unassigned operand is reported first.
bool Frame::SlowBinary(const Instruction& instruction, const Site& site) {
  const RValue* left = &Operand(instruction.b);
  const RValue* right = &Operand(instruction.c);
  if (site.operand_is_target) {
    if (!Assigned(instruction.c, site.c_position, right)) return false;
    if (!Assigned(instruction.b, site.b_position, left)) return false;
  } else {
    if (!Assigned(instruction.b, site.b_position, left)) return false;
    if (!Assigned(instruction.c, site.c_position, right)) return false;
  }
  RValue& target = registers_[instruction.a];
  double real;
  // Operators RealBinary does not handle, such as comparisons or string operands, fall through to
  // ApplyBinary.
  if (left->IsReal() && right->IsReal() && RealBinary(site.detail, left->real, right->real, real)) {
    SetReal(target, real);
    return true;
  }
  RValue combined;
  Copy(combined, *left);
  // ApplyBinary combines right into combined, which starts as a copy of left, and reports its own
  // errors.
  if (!ApplyBinary(*context_.code, site.position, site.detail, *right, combined)) return false;
  Move(target, combined);
  return true;
}

bool Frame::SlowUnary(const Instruction& instruction, const Site& site) {
  const RValue* operand = &Operand(instruction.b);
  if (!Assigned(instruction.b, site.b_position, operand)) return false;
  RValue value;
  Copy(value, *operand);
  if (!ApplyUnary(*context_.code, site.position, site.detail, value)) return false;
  Move(registers_[instruction.a], value);
  return true;
}

// A non-real condition reports the message the compiler stored for this site, selected by operand
// c.
bool Frame::ConditionValue(const Instruction& instruction, const Site& site, double& value) {
  const RValue* operand = &Operand(instruction.b);
  if (!Assigned(instruction.b, site.b_position, operand)) return false;
  if (!operand->IsReal()) {
    Fail(site.position, program_.messages[size_t(instruction.c)]);
    return false;
  }
  value = operand->real;
  return true;
}

bool Frame::SlowCompareJump(const Instruction& instruction, const Site& site, bool& holds) {
  const RValue* left = &Operand(instruction.b);
  const RValue* right = &Operand(instruction.c);
  if (!Assigned(instruction.b, site.b_position, left)) return false;
  if (!Assigned(instruction.c, site.c_position, right)) return false;
  RValue combined;
  Copy(combined, *left);
  if (!ApplyBinary(*context_.code, site.position, site.detail, *right, combined)) return false;
  // Any combined value of 0.5 or more counts as true, the same threshold kAnd and kOr use.
  holds = combined.real >= 0.5;
  return true;
}

// Returns false when the variable or element is missing; the caller decides between an error and a
// zero.
bool Frame::GetVariable(const VariableAccess& access, int index, RValue& out) {
  const int owner = OwnerOf(access);
  CVariableList* list = nullptr;
  switch (owner) {
    case kOwnerSelf:
    case kOwnerUnwritten:
      if (access.id < kFirstUserId) {
        // Only the scalar of an argument id reads its slot; an indexed argument goes to
        // GetBuiltin.
        if (const int slot = ArgumentSlotOf(access.id); slot >= 0 && index == 0) {
          Copy(out, vm_.ArgumentSlot(slot));
          return true;
        }
        return GetBuiltin(access.id, self_, index, out);
      }
      // User variables of self need self_ to be set.
      list = &self_->variables;
      break;
    case kOwnerGlobal:
      list = &vm_.globals;
      break;
    case kOwnerLocal:
      // A non-negative local is a declared local with its own register; otherwise the name lives
      // in the undeclared-locals list.
      if (access.local >= 0) {
        const RValue& scalar = registers_[access.local];
        // An unassigned local counts as missing even when an element is asked for.
        if (scalar.kind == kUnassigned) return false;
        if (index == 0) {
          Copy(out, scalar);
          return true;
        }
        // Local arrays were only sized in the constructor when the program uses them, so without
        // that flag there is nothing to index.
        if (!program_.uses_local_arrays) return false;
        const RValue* element = ElementOf(storage_.local_arrays[size_t(access.local)], index);
        if (element == nullptr) return false;
        Copy(out, *element);
        return true;
      }
      if (!undeclared_used_) return false;
      list = &storage_.undeclared_locals;
      break;
    // Every other owner goes to ReadVariable with the frame's current self and other.
    default: {
      ExecContext context = OwnerContext();
      return ReadVariable(context, owner, access.id, index, out);
    }
  }
  const RVariable* variable = list->Find(access.id, access.hint);
  if (variable == nullptr) return false;
  const RValue* element = ElementOf(*variable, index);
  if (element == nullptr) return false;
  Copy(out, *element);
  return true;
}

// Returns false only when a built-in setter or WriteVariable refuses; list writes create the
// variable and always succeed.
bool Frame::SetVariable(const VariableAccess& access, int index, const RValue& value) {
  const int owner = OwnerOf(access);
  CVariableList* list = nullptr;
  switch (owner) {
    case kOwnerSelf:
    case kOwnerUnwritten:
      if (access.id < kFirstUserId) return SetBuiltin(access.id, self_, index, value);
      list = &self_->variables;
      break;
    case kOwnerGlobal:
      list = &vm_.globals;
      break;
    case kOwnerLocal:
      if (access.local >= 0) {
        RValue& scalar = registers_[access.local];
        // Writing an element of an unassigned local first makes its scalar 0, so later reads of
        // the bare name no longer report it unknown.
        if (index == 0) {
          Copy(scalar, value);
          return true;
        }
        if (scalar.kind == kUnassigned) SetReal(scalar, 0.0);
        Copy(ElementForWrite(storage_.local_arrays[size_t(access.local)], index), value);
        return true;
      }
      list = &UndeclaredLocals();
      break;
    default: {
      ExecContext context = OwnerContext();
      return WriteVariable(context, owner, access.id, index, value);
    }
  }
  Copy(ElementForWrite(list->FindOrAdd(access.id, access.hint), index), value);
  return true;
}

// Details below kScriptFunctionBase index the builtin table; higher ones are script numbers offset
// by that base. Arguments are the argc registers starting at b.
int Frame::Call(const Instruction& instruction, const Site& site) {
  RValue& destination = Destination(instruction.a);
  RValue* args = registers_ + instruction.b;
  const int argc = instruction.c;
  if (site.detail < code::kScriptFunctionBase) {
    const code::FunctionHandler handler = code::BuiltinFunctionAt(site.detail).handler;
    // Zeroed first so a builtin that sets nothing, or a row with no handler, returns 0.
    SetReal(destination, 0.0);
    if (handler != nullptr) handler(vm_, self_, other_, argc, destination, args);
    return kStatusNormal;
  }
  if (ScriptStackExhausted()) return Fail(site.position, kScriptStackMessage);
  // The call's registers, with room for every slot after them, are the
  // script's argument slots.
  if (!CallScriptInWindow(site.detail - code::kScriptFunctionBase, self_, other_, destination,
                          args, argc)) {
    // A script that vanished reports nothing of its own.
    if (!code::Errors().pending)
      return Fail(site.position, "Internal Error: Executing non-compiled code.");
    return kStatusError;
  }
  return kStatusNormal;
}

// Sets entered only when an instance exists. noone, negative ids, ids above INT32_MAX and missing
// instances all give normal status with entered false, so the body is skipped.
int Frame::BeginWith(const Instruction& instruction, const Site& site, bool& entered) {
  entered = false;
  const RValue* which = &Operand(instruction.b);
  if (!Assigned(instruction.b, site.b_position, which)) return kStatusError;
  if (!which->IsReal()) return Fail(site.position, "Object id expected");
  const int64_t target = RoundHalfEven(which->real);
  WithState with;
  with.saved_self = self_;
  with.saved_other = other_;
  switch (target) {
    case kOwnerLocal:
      return Fail(site.detail, "Cannot use local in with statement.");
    case kOwnerGlobal:
      return Fail(site.detail, "Cannot use global in with statement.");
    case kOwnerNoone:
      return kStatusNormal;
    case kOwnerAll:
      with.mode = WithState::Mode::kActive;
      with.count = runtime::ActiveInstanceCount();
      break;
    case kOwnerOther:
      with.single = other_;
      break;
    case kOwnerSelf:
    case kOwnerUnwritten:
      with.single = self_;
      break;
    default:
      // Values from kFirstInstanceId up name one instance; non-negative values below it name an
      // object, whose family is visited.
      if (target >= runtime::kFirstInstanceId) {
        if (target > INT32_MAX) return kStatusNormal;
        with.single = runtime::FindLiveInstance(int(target));
      } else if (target >= 0) {
        with.mode = WithState::Mode::kFamily;
        with.object = int(target);
        with.count = runtime::FamilyInstanceCount(with.object);
      } else {
        return kStatusNormal;
      }
      break;
  }
  // Pushed only when there is a first instance, so kWithNext and kWithEnd always find this entry;
  // the enclosing self becomes other inside the body.
  CInstance* first = NextWithInstance(with);
  if (first == nullptr) return kStatusNormal;
  vm_.executor.machine.withs.push_back(with);
  other_ = self_;
  self_ = first;
  entered = true;
  return kStatusNormal;
}

// Sets holds to whether operand b test operand c.
#define VENDREL_COMPARISON_HOLDS(test)                                                    \
  const RValue& left = Operand(instruction.b);                                            \
  const RValue& right = Operand(instruction.c);                                           \
  bool holds;                                                                             \
  if (left.kind == ValueKind::Real && right.kind == ValueKind::Real) {                    \
    holds = (left.real - right.real) test 0.0;                                            \
  } else if (!SlowCompareJump(instruction, program_.sites[at], holds)) {                  \
    return kStatusError;                                                                  \
  }

// Jumps to a when the comparison fails, otherwise continues; reals compare by their difference
// against 0.
#define VENDREL_COMPARE_JUMP(test)                                                        \
  {                                                                                       \
    VENDREL_COMPARISON_HOLDS(test)                                                        \
    if (!holds) {                                                                         \
      VENDREL_JUMP(instruction.a);                                                        \
    }                                                                                     \
    VENDREL_NEXT;                                                                         \
  }

// A taken loop test jumps back to a, so it counts toward the interrupt check and reports at the
// loop's position.
#define VENDREL_LOOP_TEST(test)                                                           \
  {                                                                                       \
    VENDREL_COMPARISON_HOLDS(test)                                                        \
    if (holds) {                                                                          \
      if (Interrupted()) return Fail(program_.sites[at].loop_position, kInterruptedMessage); \
      VENDREL_JUMP(instruction.a);                                                        \
    }                                                                                     \
    VENDREL_NEXT;                                                                         \
  }

// Stores 1 or 0 in register a for reals; other kinds go through SlowBinary.
#define VENDREL_COMPARE(test)                                                             \
  {                                                                                       \
    const RValue& left = Operand(instruction.b);                                          \
    const RValue& right = Operand(instruction.c);                                         \
    if (left.kind == ValueKind::Real && right.kind == ValueKind::Real) {                  \
      SetReal(registers_[instruction.a], (left.real - right.real) test 0.0 ? 1.0 : 0.0);  \
      VENDREL_NEXT;                                                                       \
    }                                                                                     \
    if (!SlowBinary(instruction, program_.sites[at])) return kStatusError;                \
    VENDREL_NEXT;                                                                         \
  }

// guard keeps a zero divisor off the fast path; SlowBinary then sends it to ApplyBinary.
#define VENDREL_ARITHMETIC(expression, guard)                                             \
  {                                                                                       \
    const RValue& left = Operand(instruction.b);                                          \
    const RValue& right = Operand(instruction.c);                                         \
    if (left.kind == ValueKind::Real && right.kind == ValueKind::Real && (guard)) {       \
      const double l = left.real;                                                         \
      const double r = right.real;                                                        \
      SetReal(registers_[instruction.a], expression);                                     \
      VENDREL_NEXT;                                                                       \
    }                                                                                     \
    if (!SlowBinary(instruction, program_.sites[at])) return kStatusError;                \
    VENDREL_NEXT;                                                                         \
  }

// Threaded dispatch: every instruction ends by jumping straight to the code
// of the next one through this table (labels as values, GCC and Clang).
#define VENDREL_OPCODE_LABEL(name) &&op_##name,
// at is the current instruction's index, used for its site; pc already points at the next one.
#define VENDREL_DISPATCH()                            \
  do {                                                \
    at = pc++;                                        \
    instruction = code[at];                           \
    goto* kTargets[size_t(instruction.op)];           \
  } while (0)
#define VENDREL_NEXT VENDREL_DISPATCH()
#define VENDREL_JUMP(target) \
  do {                       \
    pc = size_t(target);     \
    VENDREL_DISPATCH();      \
  } while (0)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
// Returns kStatusExit, or kStatusError after reporting. pc is never bounds-checked, so every path
// through the code must end in kExit, kFail or an error.
int Frame::Run() {
  // Indexed by the opcode's value, so the order VENDREL_OPCODES lists labels in must match Op's
  // numbering.
  static const void* const kTargets[] = {VENDREL_OPCODES(VENDREL_OPCODE_LABEL)};
  const Instruction* code = program_.code.data();
  size_t pc = 0;
  size_t at = 0;
  Instruction instruction;
  VENDREL_DISPATCH();

  // Here b is a direct constant index, not the negative operand encoding.
  op_kLoadConstant:
    Copy(registers_[instruction.a], constants_[instruction.b]);
    VENDREL_NEXT;
  op_kGetLocal: {
    const RValue* local = &registers_[instruction.b];
    if (!Assigned(instruction.b, program_.sites[at].b_position, local)) return kStatusError;
    Copy(registers_[instruction.a], *local);
    VENDREL_NEXT;
  }
  op_kGetArgument:
    Copy(registers_[instruction.a], vm_.ArgumentSlot(instruction.b));
    VENDREL_NEXT;
  // With c set and b a register, the register's text is moved out; otherwise the operand is
  // copied.
  op_kToResult:
    if (instruction.c != 0 && instruction.b >= 0)
      Move(result_, registers_[instruction.b]);
    else
      Copy(result_, Operand(instruction.b));
    VENDREL_NEXT;
  // Operand c, when present, names the register holding the index built by kIndex or kIndex2.
  op_kGetVariable: {
    const VariableAccess& access = program_.accesses[size_t(instruction.b)];
    const int index = instruction.c >= 0 ? int(registers_[instruction.c].real) : 0;
    if (GetVariable(access, index, registers_[instruction.a])) VENDREL_NEXT;
    if (vm_.variable_options.uninitialized_is_zero) {
      SetReal(registers_[instruction.a], 0.0);
      VENDREL_NEXT;
    }
    return Fail(program_.sites[at].position, UnknownVariableMessage(access.id, index));
  }
  op_kSetVariable: {
    const VariableAccess& access = program_.accesses[size_t(instruction.b)];
    const int index = instruction.c >= 0 ? int(registers_[instruction.c].real) : 0;
    if (!SetVariable(access, index, registers_[instruction.a]))
      return Fail(program_.sites[at].position, "Cannot assign to the variable");
    VENDREL_NEXT;
  }
  // Turns an owner expression into a whole number held as a real for OwnerOf.
  op_kOwner: {
    const Site& site = program_.sites[at];
    const RValue* owner = &Operand(instruction.b);
    if (!Assigned(instruction.b, site.b_position, owner)) return kStatusError;
    if (!owner->IsReal()) return Fail(site.position, "Wrong type of variable index");
    SetReal(registers_[instruction.a], double(ClampedOwner(owner->real)));
    VENDREL_NEXT;
  }
  // Indexes round half to even (2.5 gives 2). kIndex starts the index; kIndex2 folds a second one
  // into the same register, so [2, 5] becomes 2 * kArrayLimit + 5.
  op_kIndex:
  op_kIndex2: {
    const Site& site = program_.sites[at];
    const RValue* index = &Operand(instruction.b);
    if (!Assigned(instruction.b, site.b_position, index)) return kStatusError;
    if (!index->IsReal()) return Fail(site.position, "Wrong type of array index");
    const int64_t n = RoundHalfEven(index->real);
    if (n < 0) return Fail(site.position, "Negative array index");
    if (n >= kArrayLimit) return Fail(site.position, "Array index >= 32000");
    RValue& target = registers_[instruction.a];
    if (instruction.op == Op::kIndex)
      SetReal(target, double(n));
    else
      target.real = target.real * kArrayLimit + double(n);
    VENDREL_NEXT;
  }
  op_kAdd:
    VENDREL_ARITHMETIC(l + r, true)
  op_kSubtract:
    VENDREL_ARITHMETIC(l - r, true)
  op_kMultiply:
    VENDREL_ARITHMETIC(l * r, true)
  op_kDivide:
    VENDREL_ARITHMETIC(l / r, right.real != 0.0)
  op_kIntDivide:
    VENDREL_ARITHMETIC(double(TruncatedQuotient(l, r)), right.real != 0.0)
  op_kModulo:
    VENDREL_ARITHMETIC(l - double(TruncatedQuotient(l, r)) * r, right.real != 0.0)
  op_kLess:
    VENDREL_COMPARE(<)
  op_kLessEqual:
    VENDREL_COMPARE(<=)
  op_kEqual:
    VENDREL_COMPARE(==)
  op_kNotEqual:
    VENDREL_COMPARE(!=)
  op_kGreaterEqual:
    VENDREL_COMPARE(>=)
  op_kGreater:
    VENDREL_COMPARE(>)
  op_kAnd:
    VENDREL_ARITHMETIC(l >= 0.5 && r >= 0.5 ? 1.0 : 0.0, true)
  op_kOr:
    VENDREL_ARITHMETIC(l >= 0.5 || r >= 0.5 ? 1.0 : 0.0, true)
  op_kBinary:
    if (!SlowBinary(instruction, program_.sites[at])) return kStatusError;
    VENDREL_NEXT;
  op_kNegate: {
    const RValue& operand = Operand(instruction.b);
    if (operand.kind == ValueKind::Real) {
      SetReal(registers_[instruction.a], -operand.real);
      VENDREL_NEXT;
    }
    if (!SlowUnary(instruction, program_.sites[at])) return kStatusError;
    VENDREL_NEXT;
  }
  op_kUnary:
    if (!SlowUnary(instruction, program_.sites[at])) return kStatusError;
    VENDREL_NEXT;
  op_kJumpUnlessLess:
    VENDREL_COMPARE_JUMP(<)
  op_kJumpUnlessLessEqual:
    VENDREL_COMPARE_JUMP(<=)
  op_kJumpUnlessEqual:
    VENDREL_COMPARE_JUMP(==)
  op_kJumpUnlessNotEqual:
    VENDREL_COMPARE_JUMP(!=)
  op_kJumpUnlessGreaterEqual:
    VENDREL_COMPARE_JUMP(>=)
  op_kJumpUnlessGreater:
    VENDREL_COMPARE_JUMP(>)
  op_kLoopIfLess:
    VENDREL_LOOP_TEST(<)
  op_kLoopIfLessEqual:
    VENDREL_LOOP_TEST(<=)
  op_kLoopIfEqual:
    VENDREL_LOOP_TEST(==)
  op_kLoopIfNotEqual:
    VENDREL_LOOP_TEST(!=)
  op_kLoopIfGreaterEqual:
    VENDREL_LOOP_TEST(>=)
  op_kLoopIfGreater:
    VENDREL_LOOP_TEST(>)
  op_kJump:
    if (size_t(instruction.a) <= at && Interrupted())
      return Fail(program_.sites[at].position, kInterruptedMessage);
    VENDREL_JUMP(instruction.a);
  // At 0.5, kJumpIfNotAbove and kJumpIfNotBelow jump and kJumpIfBelow does not; a NaN makes
  // kJumpIfNotAbove jump.
  op_kJumpIfNotAbove:
  op_kJumpIfBelow:
  op_kJumpIfNotBelow: {
    const RValue& operand = Operand(instruction.b);
    double value;
    if (operand.kind == ValueKind::Real) {
      value = operand.real;
    } else if (!ConditionValue(instruction, program_.sites[at], value)) {
      return kStatusError;
    }
    const bool jump = instruction.op == Op::kJumpIfNotAbove ? !(value > 0.5)
                      : instruction.op == Op::kJumpIfBelow  ? value < 0.5
                                                            : value >= 0.5;
    if (jump) {
      VENDREL_JUMP(instruction.a);
    }
    VENDREL_NEXT;
  }
  // The count rounds half to even: 2.5 gives 2 passes.
  op_kRepeatCount: {
    double count;
    if (!ConditionValue(instruction, program_.sites[at], count)) return kStatusError;
    SetReal(registers_[instruction.a], double(RoundHalfEven(count)));
    VENDREL_NEXT;
  }
  // With a count of 2 the body runs twice (2 to 1, 1 to 0), then the jump to b exits; zero or a
  // negative count runs it never.
  op_kRepeatStep: {
    RValue& counter = registers_[instruction.a];
    if (counter.real <= 0.0) {
      VENDREL_JUMP(instruction.b);
    }
    counter.real -= 1.0;
    VENDREL_NEXT;
  }
  op_kCallBuiltin:
  op_kCallScript:
  op_kCallScriptValue:
    // Register a holds 0 before the script is called.
    if (instruction.op == Op::kCallScriptValue) SetReal(registers_[instruction.a], 0.0);
    if (Call(instruction, program_.sites[at]) != kStatusNormal) return kStatusError;
    VENDREL_NEXT;
  // Unlike the other jumps, the target is b and the compared registers are a and c.
  op_kJumpIfSame:
    if (SameValue(registers_[instruction.a], registers_[instruction.c])) {
      VENDREL_JUMP(instruction.b);
    }
    VENDREL_NEXT;
  op_kWithBegin: {
    bool entered;
    if (BeginWith(instruction, program_.sites[at], entered) != kStatusNormal)
      return kStatusError;
    if (!entered) {
      VENDREL_JUMP(instruction.a);
    }
    VENDREL_NEXT;
  }
  // Moves to the next instance and jumps back to the body at a; with none left it continues to the
  // code after.
  op_kWithNext: {
    WithState& with = vm_.executor.machine.withs.back();
    if (CInstance* next = NextWithInstance(with)) {
      self_ = next;
      other_ = with.saved_self;
      VENDREL_JUMP(instruction.a);
    }
    VENDREL_NEXT;
  }
  // Restores the self and other saved at kWithBegin; an error inside the body skips this, and the
  // destructor trims the stack instead.
  op_kWithEnd:
    self_ = vm_.executor.machine.withs.back().saved_self;
    other_ = vm_.executor.machine.withs.back().saved_other;
    vm_.executor.machine.withs.pop_back();
    VENDREL_NEXT;
  op_kExit:
    return kStatusExit;
  op_kFail:
    // Fails with a message the compiler stored, selected by operand b.
    return Fail(program_.sites[at].position, program_.messages[size_t(instruction.b)]);
}
#pragma GCC diagnostic pop

#undef VENDREL_JUMP
#undef VENDREL_NEXT
#undef VENDREL_DISPATCH
#undef VENDREL_OPCODE_LABEL
#undef VENDREL_ARITHMETIC
#undef VENDREL_COMPARE
#undef VENDREL_COMPARE_JUMP
#undef VENDREL_LOOP_TEST
#undef VENDREL_COMPARISON_HOLDS

}  // namespace

// Frame cleanup runs when Run returns on any path, errors included.
int RunBytecode(const Program& program, ExecContext& context, RValue& result) {
  Frame frame(program, context, result);
  return frame.Run();
}

}  // namespace vendrel::interp
