// The debugger of games stored in debug mode: the debug window beside the
// game window (when a person can use it), the scripted debug commands, and
// the loop that keeps a paused game alive. Everything runs on the main
// thread: the window is refreshed after every step and by its own 50 ms
// timer, which the window system's message processing drives.
#pragma once

namespace vendrel::debugger {

// Installs the debugger's hooks into the game loop and opens the debug
// window when a person can use it (a display, the game's drawing device,
// not headless).
void StartDebugger();
// Whether StartDebugger ran and CloseDebugger has not.
bool DebuggerRunning();
// Runs the game as runtime::RunGame does; while the debugger pauses it,
// the game waits in a loop of its own that handles the window, the
// scripted commands, single steps and stopping. Without a person the next
// scripted command is carried out at once, and a paused game with no
// command left runs on. Returns whether an error aborted the game.
bool RunDebuggedGame();
// Closes the window and removes the hooks, before the drawing device goes.
void CloseDebugger();

}  // namespace vendrel::debugger
