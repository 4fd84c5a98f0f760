// Pass 4: a post-order walk of the code tree that gives var-declared
// variables their local scope, fixes constant owners of variables and folds
// operations on constants through the operators the interpreter uses too.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "code/code_operators.h"
#include "code/compiler.h"
#include "code/errors.h"

namespace vendrel::code {

namespace {

// This marker replaces kNoOwner in the owner value of variables that a var statement made local.
constexpr int32_t kLocalOwner = -7;

// The value is rounded half to even and then clamped to the int32 range. For example, 2.5 gives 2,
// 3.5 gives 4, and 1e12 gives INT32_MAX.
int32_t OwnerCode(double value) {
  int64_t rounded = interp::RoundHalfEven(value);
  return int32_t(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX));
}

class Checker {
 public:
  explicit Checker(const CCode& code) : code_(code) {}

  // Children are visited before their parent, so folded operands are already values when the
  // parent is checked. Because a var statement records its ids only after its own children, only
  // variables visited later in the walk become local. The walk stops once an error is pending.
  void Visit(RToken& node) {
    for (RToken& child : node.children) {
      Visit(child);
      if (Errors().pending) return;
    }
    switch (node.kind) {
      case node::kVar:
        for (const RToken& declared : node.children) locals_.push_back(declared.id);
        break;
      case node::kVariable:
        FixOwner(node);
        break;
      case node::kUnary:
        if (node.children[0].kind == node::kValue) {
          RToken& operand = node.children[0];
          // ApplyUnary writes its result into operand.value.
          if (!ApplyUnary(code_, operand.position, node.id, operand.value)) return;
          // The operand is moved out first because node owns it, and assigning to node directly
          // would destroy the source during the move.
          RToken folded = std::move(operand);
          node = std::move(folded);
        }
        break;
      case node::kBinary:
        if (node.children[0].kind == node::kValue && node.children[1].kind == node::kValue) {
          RToken& left = node.children[0];
          const RToken& right = node.children[1];
          // The result lands in left.value. Errors are reported at the right operand's position.
          if (!ApplyBinary(code_, right.position, node.id, right.value, left.value))
            return;
          interp::RValue value = std::move(left.value);
          node.children.clear();
          node.kind = node::kValue;
          node.value = std::move(value);
        }
        break;
      default:
        break;
    }
  }

 private:
  void FixOwner(RToken& node) {
    RToken& owner = node.children[0];
    if (owner.kind != node::kValue) return;
    if (owner.value.IsReal() && owner.value.real == kNoOwner && IsLocal(node.id))
      owner.value.real = double(kLocalOwner);
    if (node.count() != 1) return;  // indexed: the owner is evaluated at run time
    if (owner.value.IsString()) {
      ReportError(code_, owner.position, "Left hand side must be a real value.");
      return;
    }
    // Only an unindexed variable with a constant numeric owner gets a fixed owner.
    node.kind = node::kFixedVariable;
    node.owner = OwnerCode(owner.value.real);
  }

  bool IsLocal(int32_t id) const {
    return std::find(locals_.begin(), locals_.end(), id) != locals_.end();
  }

  const CCode& code_;
  std::vector<int32_t> locals_;
};

}  // namespace

bool CheckTree(const CCode& code, RToken& root) {
  // The pending flag is cleared first, so that an error left over from earlier does not fail this
  // check.
  Errors().pending = false;
  Checker(code).Visit(root);
  return !Errors().pending;
}

}  // namespace vendrel::code
