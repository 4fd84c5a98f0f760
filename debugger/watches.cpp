/*
 * Keeps the debug window's list of watch expressions, reads and writes it as a text file with one
 * expression per line, and turns each expression into its value text. Add, Change and Load store a
 * watch with an empty value; it stays empty until the next Evaluate, which runs every expression
 * through EvaluateWatch.
 */
#include "debugger/watches.h"

#include <memory>

#include "code/code.h"
#include "code/errors.h"
#include "debugger/value_text.h"
#include "interpreter/run_code.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/instance.h"

namespace vendrel::debugger {

void WatchList::Add(const std::string& expression) {
  if (expression.empty()) return;
  watches_.push_back({expression, ""});
}

void WatchList::Change(int index, const std::string& expression) {
  if (index < 0 || index >= Count()) return;
  watches_[size_t(index)] = {expression, ""};
}

void WatchList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  watches_.erase(watches_.begin() + index);
}

void WatchList::Clear() { watches_.clear(); }

bool WatchList::Load(const std::string& file, std::string& error) {
  std::string contents;
  // Lines read from the file are appended after the watches already in the list. A failed read
  // returns before anything is added.
  if (!platform::ReadWholeFile(platform::GameNameToHost(file), contents, &error)) return false;
  size_t start = 0;
  while (start < contents.size()) {
    size_t end = contents.find('\n', start);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(start, end - start);
    // Both LF and CR LF endings are accepted. Empty lines are dropped by Add, so a trailing
    // newline adds no watch.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Add(line);
    start = end + 1;
  }
  return true;
}

bool WatchList::Save(const std::string& file, std::string& error) const {
  std::string contents;
  for (const Watch& watch : watches_) contents += watch.expression + "\r\n";
  if (platform::WriteFileAtomically(platform::GameNameToHost(file), contents.data(),
                                    contents.size()))
    return true;
  error = "Cannot write the file.";
  return false;
}

void WatchList::Evaluate() {
  for (Watch& watch : watches_) watch.value = EvaluateWatch(watch.expression);
}

std::string EvaluateWatch(const std::string& expression) {
  code::CCode code(expression, /*expression=*/true);
  if (!code.Compile()) {
    // Clears the pending error, so the failure shows only in the watch's value text.
    code::Errors().pending = false;
    return "COMPILE ERROR";
  }
  // A failing watch says so in its value: reported as a run-time error it
  // would interrupt the game at every step while the watch exists.
  auto temporary = std::make_unique<runtime::CInstance>();
  interp::RValue result;
  if (!interp::ExecuteCode(temporary.get(), temporary.get(), code, result)) {
    code::Errors().pending = false;
    return "ERROR: " + code::Errors().message;
  }
  return ValueText(result);
}

}  // namespace vendrel::debugger
