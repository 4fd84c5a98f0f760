#include "interpreter/bytecode_compiler.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "code/code.h"
#include "code/function_registry.h"
#include "code/tokens.h"
#include "code/tree.h"
#include "code/variable_names.h"
#include "interpreter/builtin_variables.h"
#include "interpreter/executor.h"

namespace vendrel::interp {

namespace {

using code::RToken;
namespace node = code::node;
namespace token = code::token;

// Extra registers after the deepest call window: a built-in function is
// handed 16 arguments' worth of room whatever it is passed.
constexpr int kArgumentRoom = 16;

int CompoundOperator(int assignment) {
  switch (assignment) {
    case token::kAddAssign:
      return token::kPlus;
    case token::kSubAssign:
      return token::kMinus;
    case token::kMulAssign:
      return token::kTimes;
    case token::kDivAssign:
      return token::kSlash;
    case token::kOrAssign:
      return token::kBitOr;
    case token::kAndAssign:
      return token::kBitAnd;
    default:
      return token::kBitXor;
  }
}

// The instruction computing binary operator [op] into a register.
Op BinaryOpcode(int op) {
  switch (op) {
    case token::kPlus:
      return Op::kAdd;
    case token::kMinus:
      return Op::kSubtract;
    case token::kTimes:
      return Op::kMultiply;
    case token::kSlash:
      return Op::kDivide;
    case token::kDiv:
      return Op::kIntDivide;
    case token::kMod:
      return Op::kModulo;
    case token::kLess:
      return Op::kLess;
    case token::kLessEqual:
      return Op::kLessEqual;
    case token::kAssign:
    case token::kEqual:
      return Op::kEqual;
    case token::kNotEqual:
      return Op::kNotEqual;
    case token::kGreaterEqual:
      return Op::kGreaterEqual;
    case token::kGreater:
      return Op::kGreater;
    case token::kAnd:
      return Op::kAnd;
    case token::kOr:
      return Op::kOr;
    default:
      return Op::kBinary;
  }
}

// The jump taken when comparison [op] is false, or kExit for operators that
// are not comparisons.
Op ComparisonJump(int op) {
  switch (op) {
    case token::kLess:
      return Op::kJumpUnlessLess;
    case token::kLessEqual:
      return Op::kJumpUnlessLessEqual;
    case token::kAssign:
    case token::kEqual:
      return Op::kJumpUnlessEqual;
    case token::kNotEqual:
      return Op::kJumpUnlessNotEqual;
    case token::kGreaterEqual:
      return Op::kJumpUnlessGreaterEqual;
    case token::kGreater:
      return Op::kJumpUnlessGreater;
    default:
      return Op::kExit;
  }
}

// The bottom-of-loop test that jumps back while [compare]'s comparison holds.
Op LoopOpcode(Op compare) {
  return Op(int(compare) - int(Op::kJumpUnlessLess) + int(Op::kLoopIfLess));
}

class Compiler {
 public:
  explicit Compiler(const code::CCode& code) : code_(code) {}

  std::shared_ptr<const Program> Run() {
    DeclareLocals(code_.root);
    top_ = highest_ = int(program_.local_ids.size());
    const RToken& root = code_.root;
    if (code_.kind == code::CodeKind::Expression) {
      const int value = Temp();
      ExpressionInto(root, value);
      Emit(Op::kToResult, 0, value, 1);
    } else if (root.kind == node::kBlock) {
      Statement(root, true);
    } else if (root.kind != node::kEmptyProgram) {
      Fail(root.position, "This is not a program.");
    }
    Emit(Op::kExit);
    program_.register_count = highest_ + kArgumentRoom;
    return std::make_shared<const Program>(std::move(program_));
  }

 private:
  // Loops, with and switch, for break and continue.
  struct Construct {
    bool is_switch = false;
    std::vector<int> breaks;
    std::vector<int> continues;
  };

  // Every id declared with var gets a register; the checker has already
  // given the declared names the local owner.
  void DeclareLocals(const RToken& tree) {
    if (tree.kind == node::kVar) {
      for (const RToken& declared : tree.children) {
        if (locals_.count(declared.id) != 0) continue;
        locals_[declared.id] = int(program_.local_ids.size());
        program_.local_ids.push_back(declared.id);
      }
    }
    for (const RToken& child : tree.children) DeclareLocals(child);
  }

  // The register of a scalar local read by [variable], or -1.
  int LocalRegister(const RToken& variable) const {
    if (variable.kind != node::kFixedVariable || variable.owner != kOwnerLocal) return -1;
    const auto found = locals_.find(variable.id);
    return found == locals_.end() ? -1 : found->second;
  }
  // The slot of argument0 .. argument15 read as a variable of self or
  // other (the same for every instance), or -1.
  static int ArgumentSlotRead(const RToken& variable) {
    if (variable.kind != node::kFixedVariable || variable.id >= code::kFirstUserVariableId)
      return -1;
    if (variable.owner != kOwnerSelf && variable.owner != kOwnerUnwritten &&
        variable.owner != kOwnerOther)
      return -1;
    return ArgumentSlotOf(variable.id);
  }
  int DeclaredLocal(int id) const {
    const auto found = locals_.find(id);
    return found == locals_.end() ? -1 : found->second;
  }

  int Temp() {
    const int r = top_++;
    highest_ = std::max(highest_, top_);
    return r;
  }

  int Emit(Op op, int a = 0, int b = 0, int c = 0, Site site = {}) {
    program_.code.push_back(Instruction{op, a, b, c});
    program_.sites.push_back(site);
    return int(program_.code.size()) - 1;
  }
  static Site At(int position) {
    Site site;
    site.position = position;
    return site;
  }
  int Here() const { return int(program_.code.size()); }
  void PatchJump(int at, int target) { program_.code[size_t(at)].a = target; }
  void PatchAll(const std::vector<int>& jumps, int target) {
    for (int at : jumps) PatchJump(at, target);
  }

  int Constant(const RValue& value) {
    program_.constants.push_back(value);
    return -int(program_.constants.size());
  }
  int Message(const char* text) {
    program_.messages.emplace_back(text);
    return int(program_.messages.size()) - 1;
  }
  void Fail(int position, const char* message) {
    Site site;
    site.position = position;
    Emit(Op::kFail, 0, Message(message), 0, site);
  }

  // Expressions --------------------------------------------------------------

  // Operand for a constant or a scalar local (read in place, checked by the
  // instruction that uses it); anything else is evaluated into a temporary.
  int Operand(const RToken& expression) {
    if (expression.kind == node::kValue) return Constant(expression.value);
    const int local = LocalRegister(expression);
    if (local >= 0) return local;
    const int value = Temp();
    ExpressionInto(expression, value);
    return value;
  }
  // An operand whose evaluation has no effect and cannot fail before it is
  // used: a constant or a scalar local.
  bool Inert(const RToken& expression) const {
    return expression.kind == node::kValue || LocalRegister(expression) >= 0;
  }

  void ExpressionInto(const RToken& expression, int target) {
    const int saved_top = top_;
    switch (expression.kind) {
      case node::kValue: {
        Emit(Op::kLoadConstant, target, -1 - Constant(expression.value));
        break;
      }
      case node::kFixedVariable:
      case node::kVariable: {
        const int local = LocalRegister(expression);
        if (local >= 0) {
          Site site;
          site.position = expression.position;
          site.b_position = expression.position;
          Emit(Op::kGetLocal, target, local, 0, site);
          break;
        }
        if (const int slot = ArgumentSlotRead(expression); slot >= 0) {
          Emit(Op::kGetArgument, target, slot);
          break;
        }
        int index_register = -1;
        const int access = Access(expression, index_register);
        Site site;
        site.position = expression.position;
        Emit(Op::kGetVariable, target, access, index_register, site);
        break;
      }
      case node::kUnary: {
        const RToken& operand_node = expression.children[0];
        const int operand = Operand(operand_node);
        Site site;
        site.position = operand_node.position;
        site.b_position = operand_node.position;
        site.detail = expression.id;
        Emit(expression.id == token::kMinus ? Op::kNegate : Op::kUnary, target, operand, 0, site);
        break;
      }
      case node::kBinary: {
        int left, right;
        const Site site = BinaryOperands(expression, left, right);
        Emit(BinaryOpcode(expression.id), target, left, right, site);
        break;
      }
      case node::kCall:
        Call(expression, target, true);
        break;
      default:
        Fail(expression.position, "(Sub-)expression expected.");
        break;
    }
    top_ = saved_top;
  }

  // Evaluates a variable's owner and indices (with their errors) and
  // returns its access; [index_register] gets the register of the combined
  // index, or -1 for index 0.
  int Access(const RToken& variable, int& index_register) {
    VariableAccess access;
    access.id = variable.id;
    access.position = variable.position;
    access.local = DeclaredLocal(variable.id);
    index_register = -1;
    if (variable.kind == node::kFixedVariable) {
      access.owner = variable.owner;
    } else {
      const RToken& owner_node = variable.children[0];
      if (owner_node.kind == node::kValue && owner_node.value.IsReal()) {
        access.owner = int(std::clamp<int64_t>(RoundHalfEven(owner_node.value.real), INT32_MIN,
                                               INT32_MAX));
      } else {
        const int owner = Temp();
        const int source = Operand(owner_node);
        Site site;
        site.position = owner_node.position;
        site.b_position = owner_node.position;
        Emit(Op::kOwner, owner, source, 0, site);
        access.owner = kDynamicOwner;
        access.owner_register = owner;
      }
      if (variable.count() > 1) {
        index_register = Temp();
        for (int i = 1; i < variable.count() && i < 3; ++i) {
          const RToken& index_node = variable.children[size_t(i)];
          const int saved_top = top_;
          const int source = Operand(index_node);
          Site site;
          site.position = index_node.position;
          site.b_position = index_node.position;
          Emit(i == 1 ? Op::kIndex : Op::kIndex2, index_register, source, 0, site);
          top_ = saved_top;
        }
      }
    }
    if (access.owner == kOwnerLocal && access.local >= 0 && index_register >= 0)
      program_.uses_local_arrays = true;
    program_.accesses.push_back(access);
    return int(program_.accesses.size()) - 1;
  }

  // A call into register [target] (or the result slot). [as_value]: a
  // script that leaves its result untouched gives real 0.
  void Call(const RToken& call, int target, bool as_value) {
    const int saved_top = top_;
    const int argc = call.count();
    const int base = top_;
    for (int i = 0; i < argc; ++i) Temp();
    for (int i = 0; i < argc; ++i) ExpressionInto(call.children[size_t(i)], base + i);
    Site site;
    site.position = call.position;
    site.detail = call.id;
    Op op = Op::kCallBuiltin;
    if (call.id >= code::kScriptFunctionBase) op = as_value ? Op::kCallScriptValue : Op::kCallScript;
    Emit(op, target, base, argc, site);
    top_ = saved_top;
  }

  // Conditions ----------------------------------------------------------------

  enum class Test { kAbove, kBelow, kNotBelow };

  // Places the two operands of a binary node into registers and gives the
  // error site of the operation. A local on the left is read in place only
  // when nothing evaluated after it could report an error first.
  Site BinaryOperands(const RToken& binary, int& left, int& right) {
    const RToken& left_node = binary.children[0];
    const RToken& right_node = binary.children[1];
    if (Inert(right_node)) {
      left = Operand(left_node);
    } else if (left_node.kind == node::kValue) {
      left = Constant(left_node.value);
    } else {
      left = Temp();
      ExpressionInto(left_node, left);
    }
    right = Operand(right_node);
    Site site;
    site.position = right_node.position;
    site.b_position = left_node.position;
    site.c_position = right_node.position;
    site.detail = binary.id;
    return site;
  }

  // Emits the test of [condition]; returns the jump to patch, taken when
  // the test fails: kAbove fails unless the value is above 0.5 (if), kBelow
  // jumps when it is below 0.5 (while, for), kNotBelow jumps when it is 0.5
  // or more (the until of do).
  int ConditionJump(const RToken& condition, Test test, const char* message) {
    const int saved_top = top_;
    int jump;
    const Op compare =
        condition.kind == node::kBinary ? ComparisonJump(condition.id) : Op::kExit;
    if (compare != Op::kExit && test != Test::kNotBelow) {
      // A comparison gives 1 or 0: every test is whether it holds.
      int left, right;
      const Site site = BinaryOperands(condition, left, right);
      jump = Emit(compare, 0, left, right, site);
    } else {
      const int value = Operand(condition);
      Site site;
      site.position = condition.position;
      site.b_position = condition.position;
      const Op op = test == Test::kAbove   ? Op::kJumpIfNotAbove
                    : test == Test::kBelow ? Op::kJumpIfBelow
                                           : Op::kJumpIfNotBelow;
      jump = Emit(op, 0, value, Message(message), site);
    }
    top_ = saved_top;
    return jump;
  }

  // The test at the bottom of a loop whose condition is a comparison: jumps
  // back to [body] while it holds, so that a turn of the loop runs one jump
  // instead of a jump to the test and the test. False, with nothing
  // emitted, for any other condition.
  bool LoopTest(const RToken& condition, int body, int loop_position) {
    const Op compare =
        condition.kind == node::kBinary ? ComparisonJump(condition.id) : Op::kExit;
    if (compare == Op::kExit) return false;
    const int saved_top = top_;
    int left, right;
    Site site = BinaryOperands(condition, left, right);
    site.loop_position = loop_position;
    Emit(LoopOpcode(compare), body, left, right, site);
    top_ = saved_top;
    return true;
  }

  // Statements ------------------------------------------------------------------

  // [to_result]: the statement's value goes to the code piece's result
  // slot; otherwise (the initial and step statements of for) it is dropped.
  void Statement(const RToken& statement, bool to_result) {
    const int saved_top = top_;
    switch (statement.kind) {
      case node::kAssignment:
        Assignment(statement, to_result);
        break;
      case node::kBlock:
        for (const RToken& child : statement.children) Statement(child, to_result);
        break;
      case node::kCall:
        Call(statement, to_result ? kResultSlot : Temp(), false);
        break;
      case node::kIf: {
        const int to_else = ConditionJump(statement.children[0], Test::kAbove,
                                          "Expression expected");
        Statement(statement.children[1], to_result);
        if (statement.count() > 2) {
          const int to_end = Emit(Op::kJump);
          PatchJump(to_else, Here());
          Statement(statement.children[2], to_result);
          PatchJump(to_end, Here());
        } else {
          PatchJump(to_else, Here());
        }
        break;
      }
      case node::kWhile: {
        const int start = Here();
        const int to_end = ConditionJump(statement.children[0], Test::kBelow,
                                         "Boolean expression expected");
        const int body = Here();
        constructs_.emplace_back();
        Statement(statement.children[1], to_result);
        if (!LoopTest(statement.children[0], body, statement.position))
          Emit(Op::kJump, start, 0, 0, At(statement.position));
        CloseLoop(start, Here());
        PatchJump(to_end, Here());
        break;
      }
      case node::kDo: {
        const int start = Here();
        constructs_.emplace_back();
        Statement(statement.children[0], to_result);
        const int condition = Here();
        const int to_start = ConditionJump(statement.children[1], Test::kNotBelow,
                                           "Boolean expression expected");
        // The test jumps out when the condition holds; otherwise loop.
        const int back = Emit(Op::kJump, start, 0, 0, At(statement.position));
        PatchJump(to_start, back + 1);
        CloseLoop(condition, back + 1);
        break;
      }
      case node::kFor: {
        Statement(statement.children[0], false);
        const int start = Here();
        const int to_end =
            ConditionJump(statement.children[1], Test::kBelow, "Expression expected");
        const int body = Here();
        constructs_.emplace_back();
        Statement(statement.children[3], to_result);
        Construct loop = std::move(constructs_.back());
        constructs_.pop_back();
        const int step = Here();
        // A break or continue in the step statement belongs to the
        // enclosing construct.
        Statement(statement.children[2], false);
        if (!LoopTest(statement.children[1], body, statement.position))
          Emit(Op::kJump, start, 0, 0, At(statement.position));
        PatchAll(loop.continues, step);
        PatchAll(loop.breaks, Here());
        PatchJump(to_end, Here());
        break;
      }
      case node::kRepeat: {
        const int counter = Temp();
        const RToken& count_node = statement.children[0];
        const int count_top = top_;
        const int count = Operand(count_node);
        Site site;
        site.position = count_node.position;
        site.b_position = count_node.position;
        Emit(Op::kRepeatCount, counter, count, Message("Repeat count must be a number"), site);
        top_ = count_top;
        const int start = Emit(Op::kRepeatStep, counter);
        constructs_.emplace_back();
        Statement(statement.children[1], to_result);
        Emit(Op::kJump, start, 0, 0, At(statement.position));
        program_.code[size_t(start)].b = Here();
        CloseLoop(start, Here());
        break;
      }
      case node::kWith:
        With(statement, to_result);
        break;
      case node::kSwitch:
        Switch(statement, to_result);
        break;
      case node::kReturn: {
        const RToken& value = statement.children[0];
        if (value.kind == node::kCall) {
          // The call writes the result slot itself: a script that returns
          // nothing leaves it as it was.
          Call(value, to_result ? kResultSlot : Temp(), false);
        } else {
          const int temporary = Temp();
          ExpressionInto(value, temporary);
          if (to_result) Emit(Op::kToResult, 0, temporary, 1);
        }
        Emit(Op::kExit);
        break;
      }
      case node::kExit:
        Emit(Op::kExit);
        break;
      case node::kBreak:
        if (constructs_.empty())
          Emit(Op::kExit);
        else
          constructs_.back().breaks.push_back(Emit(Op::kJump));
        break;
      case node::kContinue: {
        auto loop = std::find_if(constructs_.rbegin(), constructs_.rend(),
                                 [](const Construct& c) { return !c.is_switch; });
        if (loop == constructs_.rend())
          Emit(Op::kExit);
        else
          loop->continues.push_back(Emit(Op::kJump));
        break;
      }
      case node::kCase:
        Fail(statement.position, "Case statement only allowed inside switch statement.");
        break;
      case node::kDefault:
        Fail(statement.position, "Default statement only allowed inside switch statement.");
        break;
      case node::kVar:
        break;
      default:
        Fail(statement.position, "Statement expected.");
        break;
    }
    top_ = saved_top;
  }

  // Ends the innermost loop: continue goes to [next], break to [end].
  void CloseLoop(int next, int end) {
    Construct loop = std::move(constructs_.back());
    constructs_.pop_back();
    PatchAll(loop.continues, next);
    PatchAll(loop.breaks, end);
  }

  void Assignment(const RToken& assignment, bool to_result) {
    const RToken& variable = assignment.children[0];
    const RToken& value = assignment.children[1];
    const int local = LocalRegister(variable);
    const int op = assignment.id;
    if (local >= 0) {
      // Locals vanish with the code piece, so a failure that leaves one
      // half-written is never seen: the value is computed in place.
      if (op == token::kAssign) {
        ExpressionInto(value, local);
      } else {
        const int operand = Operand(value);
        Site site;
        site.position = assignment.position;
        site.b_position = assignment.position;
        site.c_position = value.position;
        site.detail = CompoundOperator(op);
        site.operand_is_target = true;
        Emit(BinaryOpcode(site.detail), local, local, operand, site);
      }
      if (to_result) Emit(Op::kToResult, 0, local, 0);
      return;
    }
    int index_register = -1;
    const int access = Access(variable, index_register);
    const int stored = Temp();
    Site site;
    site.position = assignment.position;
    if (op == token::kAssign) {
      ExpressionInto(value, stored);
    } else {
      const int operand = Temp();
      ExpressionInto(value, operand);
      Site read = site;
      read.operand_is_target = true;
      Emit(Op::kGetVariable, stored, access, index_register, read);
      Site combine = site;
      combine.detail = CompoundOperator(op);
      Emit(BinaryOpcode(combine.detail), stored, stored, operand, combine);
    }
    Emit(Op::kSetVariable, stored, access, index_register, site);
    if (to_result) Emit(Op::kToResult, 0, stored, 1);
  }

  void With(const RToken& with, bool to_result) {
    const RToken& which = with.children[0];
    const int instances = Operand(which);
    Site site;
    site.position = which.position;
    site.b_position = which.position;
    site.detail = with.position;
    const int begin = Emit(Op::kWithBegin, 0, instances, 0, site);
    program_.uses_with = true;
    const int body = Here();
    constructs_.emplace_back();
    Statement(with.children[1], to_result);
    const int next = Emit(Op::kWithNext, body);
    const int end = Emit(Op::kWithEnd);
    CloseLoop(next, end);
    PatchJump(begin, Here());
  }

  void Switch(const RToken& statement, bool to_result) {
    const int value = Temp();
    ExpressionInto(statement.children[0], value);
    const int count = statement.count();
    std::vector<int> label_jumps(size_t(count), -1);
    int no_match = -1;
    for (int i = 1; i < count; ++i) {
      const RToken& child = statement.children[size_t(i)];
      if (child.kind == node::kDefault) {
        label_jumps[size_t(i)] = Emit(Op::kJump);
        break;
      }
      if (child.kind != node::kCase) continue;
      const int label = Temp();
      ExpressionInto(child.children[0], label);
      label_jumps[size_t(i)] = Emit(Op::kJumpIfSame, value, 0, label);
      --top_;
    }
    const bool has_default = std::any_of(
        statement.children.begin() + 1, statement.children.end(),
        [](const RToken& child) { return child.kind == node::kDefault; });
    if (!has_default) no_match = Emit(Op::kJump);
    Construct construct;
    construct.is_switch = true;
    constructs_.push_back(std::move(construct));
    for (int i = 1; i < count; ++i) {
      const RToken& child = statement.children[size_t(i)];
      if (child.kind == node::kCase || child.kind == node::kDefault) {
        const int jump = label_jumps[size_t(i)];
        if (jump < 0) continue;
        if (program_.code[size_t(jump)].op == Op::kJumpIfSame)
          program_.code[size_t(jump)].b = Here();
        else
          PatchJump(jump, Here());
        continue;
      }
      Statement(child, to_result);
    }
    Construct done = std::move(constructs_.back());
    constructs_.pop_back();
    PatchAll(done.breaks, Here());
    if (no_match >= 0) PatchJump(no_match, Here());
  }

  const code::CCode& code_;
  Program program_;
  std::unordered_map<int32_t, int> locals_;
  std::vector<Construct> constructs_;
  int top_ = 0;
  int highest_ = 0;
};

}  // namespace

std::shared_ptr<const Program> CompileBytecode(const code::CCode& code) {
  return Compiler(code).Run();
}

}  // namespace vendrel::interp
