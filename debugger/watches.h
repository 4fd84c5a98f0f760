// The watch expressions of the debug window and their values: each
// expression is compiled and evaluated again at every refresh, for a fresh
// temporary instance as self and other, so that it never disturbs a real
// one.
#pragma once

#include <string>
#include <vector>

namespace vendrel::debugger {

struct Watch {
  std::string expression;  // Windows-1252 game text
  std::string value;       // the value text; empty until evaluated
};

class WatchList {
 public:
  const std::vector<Watch>& watches() const { return watches_; }
  int Count() const { return int(watches_.size()); }

  // An empty expression adds nothing.
  void Add(const std::string& expression);
  // Changes or deletes watch [index] (from 0); nothing outside the list.
  void Change(int index, const std::string& expression);
  void Delete(int index);
  void Clear();

  // Adds every line of [file] (a game file name) as an expression, in file
  // order; false, with the reason in [error], when it cannot be read.
  bool Load(const std::string& file, std::string& error);
  // Writes the expressions to [file], one a line, replacing it atomically.
  bool Save(const std::string& file, std::string& error) const;

  // Evaluates every watch: "COMPILE ERROR" when the expression does not
  // compile as an expression; "ERROR: " and the message when evaluating
  // it fails; else the value text.
  void Evaluate();

 private:
  std::vector<Watch> watches_;
};

// The value text of [expression] evaluated as a watch.
std::string EvaluateWatch(const std::string& expression);

}  // namespace vendrel::debugger
