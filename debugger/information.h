// The texts the debug window shows besides the watches: its status panels
// and the information windows for the global variables, one instance's
// local variables and all instances. Lines end with CR LF.
#pragma once

#include <string>

namespace vendrel::debugger {

// "N fps" and "N inst" (the live instances of the current room).
std::string FrameRateText();
std::string InstanceCountText();
// "mouse id: " and the id of the last live instance, in room order, whose
// shape holds the mouse's room position; nothing after the text for none.
std::string MouseInstanceText();

// The important built-in globals in four groups, then the game's global
// variables in the order they were made.
std::string GlobalVariablesText();

// A local-variable window asks for an instance id, or for an object name
// (the first live instance of that object, in room order).
struct InstanceChoice {
  int id = -1;                       // -1 when a name was given
  std::string name = "##########";   // the text when an id was given
};
// The choice an answer to "Please provide the instance id or object name."
// makes: an integer is an id, anything else a name.
InstanceChoice ChoiceFromAnswer(const std::string& answer);
// The motion, identity and path fields of the chosen instance, then its own
// variables; "NO SUCH INSTANCE EXISTS" when there is none.
std::string LocalVariablesText(const InstanceChoice& choice);

// A header, then "%6d %14s %14s" with the id, object name and sprite name
// of every live instance in room order.
std::string AllInstancesText();

}  // namespace vendrel::debugger
