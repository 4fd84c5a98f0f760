// How the editor stores each standard drag-and-drop action: whether it is
// a question, whether it may be relative, and the kind of each argument
// (how its text becomes a value). A project names the action's function and
// gives its argument texts; the rest comes from here unless the project
// says otherwise.
#pragma once

#include <string_view>

namespace vendrel::vpack {

struct ActionShape {
  const char* function;
  bool question;
  bool may_be_relative;
  // One character per argument: '0' an expression, '1' a text taken as it
  // is, '2' a text unless it starts with a quote, 'F' a font text.
  const char* argument_kinds;
};

// The shape of the action that calls [function], or null for a function
// that is not a standard action.
const ActionShape* FindActionShape(std::string_view function);

// The stored kind of one character of ActionShape::argument_kinds.
int ArgumentKindCode(char kind);

}  // namespace vendrel::vpack
