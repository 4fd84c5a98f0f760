/*
 * Takes scripted dialog answers from the runtime input and writes the one-line stderr echo that
 * every dialog makes.
 */
#include "dialogs/dialog_answer.h"

#include <cstdio>

#include "runtime/input.h"

namespace vendrel::dialogs {

std::optional<ScriptedAnswer> TakeScriptedAnswer() {
  ScriptedAnswer answer;
  if (!runtime::TakeDialogAnswer(answer)) return std::nullopt;
  return answer;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Backslashes and quotes get a backslash in front, and CR and LF become \r and \n, so every
    // echo stays on one line.
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else {
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
  }
  return quoted + "\"";
}

void EchoDialog(std::string_view kind, std::string_view shown, std::string_view answer) {
  std::string line = "dialog ";
  line.append(kind);
  line += ": ";
  line.append(shown);
  line += " -> ";
  line.append(answer);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace vendrel::dialogs
