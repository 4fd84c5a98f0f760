/*
 * Compile runs tokenizing, token resolution, parsing and checking in that order, stopping at the
 * first pass that fails.
 */
#include "code/code.h"

#include <utility>

#include "code/compiler.h"
#include "code/errors.h"

namespace vendrel::code {

CCode::CCode(std::string code_source, bool expression)
    : kind(expression ? CodeKind::Expression : CodeKind::Program),
      source(std::move(code_source)) {}

bool CCode::Compile() {
  if (compiled) {
    ReportError(*this, 0, "Internal Error: Recompiling compiled code.");
    return false;
  }
  RTokenList1 raw;
  if (!Tokenize(*this, raw)) return false;
  RTokenList2 resolved;
  if (!ResolveTokens(*this, raw, resolved)) return false;
  // The raw tokens are freed once they are resolved, because no later pass reads them.
  raw = {};
  RToken tree;
  const bool parsed = kind == CodeKind::Program ? ParseProgram(*this, resolved, tree)
                                                : ParseExpression(*this, resolved, tree);
  if (!parsed) return false;
  if (!CheckTree(*this, tree)) return false;
  // The root is set only after every pass succeeds. A failed compile leaves root and compiled
  // unchanged.
  root = std::move(tree);
  // An expression that folded to a single value becomes Constant, and its value is kept in
  // constant.
  if (kind == CodeKind::Expression && root.kind == node::kValue) {
    constant = root.value;
    kind = CodeKind::Constant;
  }
  compiled = true;
  return true;
}

}  // namespace vendrel::code
