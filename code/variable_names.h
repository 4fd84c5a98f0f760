// The variable-name tables: every variable name of the game's code gets a
// numeric id once, for the whole run. Built-in variables keep their
// registration position (below 100000); user names get 100000 + their index.
#pragma once

#include <string>
#include <string_view>

namespace vendrel::code {

inline constexpr int kFirstUserVariableId = 100000;
inline constexpr int kMaxBuiltinVariables = 500;

// Appends the name of a built-in variable (cut to 64 characters), as the
// interpreter registers it (interpreter/builtin_variables.h), and returns its
// id. A 501st name shows "INTERNAL ERROR: Adding too many variables", is not
// added and gives -1.
int AddBuiltinVariableName(std::string_view name);
// The id of the built-in variable [name] (exact, first match), or -1.
int FindBuiltinVariable(std::string_view name);
int BuiltinVariableCount();
// The name of built-in variable [id]; empty outside the table. The text
// stays where it is for the whole run.
std::string_view BuiltinVariableName(int id);

// The built-in variable of that exact name, else the user id of the name,
// which is added to the table when new.
int VariableId(std::string_view name);
// The name of [id] for messages; "<unknown variable>" or "<unknown built-in
// variable>" for an id outside the tables.
std::string VariableName(int id);
int UserVariableCount();

}  // namespace vendrel::code
