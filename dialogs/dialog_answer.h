// How a dialog is answered when no person answers it: by the next answer
// of the input script (vrun --input) when one has arrived, else by the
// dialog's default (what Enter or OK would give). Either way the dialog
// says on stderr what it showed and what it answered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/input_script.h"

namespace vendrel::dialogs {

using ScriptedAnswer = runtime::ScriptedInput;
using AnswerKind = runtime::ScriptedInput::Kind;

// The scripted answer for the dialog being opened, if one has arrived.
std::optional<ScriptedAnswer> TakeScriptedAnswer();

// Prints "dialog KIND: SHOWN -> ANSWER" on stderr, with line breaks of
// the shown text written as "\n".
void EchoDialog(std::string_view kind, std::string_view shown, std::string_view answer);

// A text in double quotes for echoes.
std::string Quoted(std::string_view text);

}  // namespace vendrel::dialogs
