// The debug window's commands from the input script (vrun --input), for
// tests and for people without a desktop. Each command does what its
// button or menu entry does and is echoed on stderr as
// "debug before step N: COMMAND", with what it shows after it.
#pragma once

#include <string>

namespace vendrel::debugger {

// Carries out the scripted commands that are due, in file order. Inside
// the loop (while the game runs or takes a single step) a command is due
// from the message processing before its step on, once no room change is
// pending, and nothing more happens once the game is paused. In the loop
// that keeps a paused game alive ([paused_loop]) the next command is due
// at once, whatever its step, and the commands stop at the first one that
// asks that loop to act (run, step, stop, restart).
void CarryOutScriptedCommands(bool paused_loop);

// Prints "debug WHEN: TEXT" on stderr (Windows-1252 text as UTF-8).
void EchoDebug(const std::string& when, const std::string& text);
// "before step N" for the step the loop runs next, "after step N" for the
// step that is ending.
std::string BeforeNextStep();
std::string AfterThisStep();

// Prints the text of an information window line by line as "debug | LINE".
void EchoWindowText(const std::string& text);

}  // namespace vendrel::debugger
