/*
 * Gives variable names numeric ids through two process-wide tables: built-in names, registered up
 * to a fixed limit, and user names, added on their first lookup. Each table pairs a list of names
 * indexed by id with a hash map from name to id, so both directions are direct. VariableId tries
 * the built-in table before the user table.
 */
#include "code/variable_names.h"

#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/message_box.h"

namespace vendrel::code {

namespace {

struct NameTable {
  std::vector<std::string> names;
  std::unordered_map<std::string, int> index_by_name;
};

NameTable& Table() {
  static NameTable table;
  return table;
}

constexpr size_t kMaxBuiltinNameLength = 64;

struct BuiltinNameTable {
  // A deque, so that the names never move (BuiltinVariableName).
  std::deque<std::string> names;
  std::unordered_map<std::string, int> id_by_name;
};

BuiltinNameTable& BuiltinTable() {
  static BuiltinNameTable table;
  return table;
}

}  // namespace

int AddBuiltinVariableName(std::string_view name) {
  BuiltinNameTable& table = BuiltinTable();
  if (table.names.size() >= size_t(kMaxBuiltinVariables)) {
    platform::ShowMessageBox("Vendrel", "INTERNAL ERROR: Adding too many variables",
                             platform::MessageIcon::Error, {"OK"}, 0);
    return -1;
  }
  // The name is cut before the map is updated, so two names sharing their first 64 characters map
  // to the first id; try_emplace keeps that earlier id while the repeat is still appended and
  // takes an id of its own.
  std::string key(name.substr(0, kMaxBuiltinNameLength));
  const int id = int(table.names.size());
  table.id_by_name.try_emplace(key, id);
  table.names.push_back(std::move(key));
  return id;
}

int FindBuiltinVariable(std::string_view name) {
  const BuiltinNameTable& table = BuiltinTable();
  auto found = table.id_by_name.find(std::string(name));
  return found == table.id_by_name.end() ? -1 : found->second;
}

int BuiltinVariableCount() { return int(BuiltinTable().names.size()); }

std::string_view BuiltinVariableName(int id) {
  const BuiltinNameTable& table = BuiltinTable();
  if (id < 0 || id >= int(table.names.size())) return {};
  return table.names[size_t(id)];
}

int VariableId(std::string_view name) {
  int builtin = FindBuiltinVariable(name);
  if (builtin >= 0) return builtin;
  NameTable& table = Table();
  std::string key(name);
  auto found = table.index_by_name.find(key);
  // User ids are offset by kFirstUserVariableId, so the third user name gets 100002.
  if (found != table.index_by_name.end()) return kFirstUserVariableId + found->second;
  const int index = int(table.names.size());
  table.names.push_back(key);
  table.index_by_name.emplace(std::move(key), index);
  return kFirstUserVariableId + index;
}

std::string VariableName(int id) {
  // Ids at or above the user base index the user table; all others are checked against the
  // built-in table.
  if (id >= kFirstUserVariableId) {
    const NameTable& table = Table();
    const size_t index = size_t(id - kFirstUserVariableId);
    return index < table.names.size() ? table.names[index] : "<unknown variable>";
  }
  if (id < 0 || id >= BuiltinVariableCount()) return "<unknown built-in variable>";
  return std::string(BuiltinVariableName(id));
}

int UserVariableCount() { return int(Table().names.size()); }

}  // namespace vendrel::code
