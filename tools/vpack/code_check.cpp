// Compiling a project's game code at build time, as the runner compiles it
// at start-up (scripts, time line and object actions) and when rooms and
// the library code first run, so that errors are found before anyone plays.
// Each error is placed in the project file its code came from.
#include <algorithm>
#include <string>
#include <vector>

#include "base/stream.h"
#include "code/code.h"
#include "code/constants.h"
#include "code/errors.h"
#include "platform/message_box.h"
#include "resources/game_resources.h"
#include "resources/settings.h"
#include "runner/compile_check.h"
#include "runner/game_data.h"
#include "runner/user_constants.h"
#include "tools/vpack/vpack.h"

namespace vendrel::vpack {

namespace {

namespace res = vendrel::resources;

class CodeChecker {
 public:
  explicit CodeChecker(const ReadLog& log) : log_(log) {}

  void CheckScripts();
  void CheckActions();
  void CheckRooms();
  void CheckLibraryCode();

  // The errors found; also those found while loading.
  std::vector<std::string> errors;

 private:
  // Starts a piece of code: no error pending, none shown or logged.
  static void Clear() { runner::ClearCompileError(); }
  // Records the error just reported for code read from [json_file].
  void Record(const std::string& json_file);
  // Compiles [source] as a program; records a failure.
  void CompileProgram(const std::string& source, const std::string& json_file);
  void CheckList(res::CEvent& list, const std::string& json_file);

  const ReadLog& log_;
};

// The column an editor shows for the runner's [column] on [line]: the
// runner counts lines by CR alone, so the LF of a CR LF starts the next
// line as its first character.
int EditorColumn(const std::string& source, int line, int column) {
  size_t start = 0;
  for (int l = 1; l < line && start != std::string::npos; ++l) {
    start = source.find('\r', start);
    if (start != std::string::npos) ++start;
  }
  if (line > 1 && start < source.size() && source[start] == '\n') --column;
  return std::max(column, 1);
}

void CodeChecker::Record(const std::string& json_file) {
  const code::ErrorState& state = code::Errors();
  const ReadLog::Origin* origin = log_.Find(state.source, json_file);
  errors.push_back((origin ? origin->place : json_file) + ":" + std::to_string(state.line) + ":" +
                   std::to_string(EditorColumn(state.source, state.line, state.column)) + ": " +
                   state.message);
}

void CodeChecker::CompileProgram(const std::string& source, const std::string& json_file) {
  Clear();
  code::CCode code(source, false);
  if (!code.Compile()) Record(json_file);
}

void CodeChecker::CheckList(res::CEvent& list, const std::string& json_file) {
  for (res::CAction& action : list.actions) {
    Clear();
    if (!runner::CompileAction(action)) Record(json_file);
  }
}

void CodeChecker::CheckScripts() {
  auto& scripts = res::Resources().scripts;
  for (int i = 0; i < scripts.Count(); ++i)
    if (res::CScript* script = scripts.Get(i))
      CompileProgram(script->source, "scripts/" + scripts.Name(i) + ".code");
}

void CodeChecker::CheckActions() {
  auto& time_lines = res::Resources().time_lines;
  for (int t = 0; t < time_lines.Count(); ++t)
    if (res::CTimeLine* line = time_lines.Get(t))
      for (res::RMoment& moment : line->moments)
        CheckList(moment.event, "timelines/" + time_lines.Name(t) + ".json");
  auto& objects = res::Resources().objects;
  for (int k = 0; k < objects.Count(); ++k)
    if (res::CObject* object = objects.Get(k))
      for (auto& events : object->events)
        for (auto& [number, event] : events) CheckList(event, "objects/" + objects.Name(k) + ".json");
}

void CodeChecker::CheckRooms() {
  auto& rooms = res::Resources().rooms;
  for (int r = 0; r < rooms.Count(); ++r) {
    res::CRoom* room = rooms.Get(r);
    if (room == nullptr) continue;
    const std::string json_file = "rooms/" + rooms.Name(r) + ".json";
    if (!room->creation_code.empty()) CompileProgram(room->creation_code, json_file);
    for (const res::RPlacedInstance& instance : room->instances)
      if (!instance.creation_code.empty()) CompileProgram(instance.creation_code, json_file);
  }
}

void CodeChecker::CheckLibraryCode() {
  for (const std::string& text : res::Resources().library_code)
    if (!text.empty()) CompileProgram(text, "game.json");
}

}  // namespace

std::vector<std::string> CheckGameCode(const std::vector<uint8_t>& game_data, const ReadLog& log) {
  runner::PrepareCompileCheck();
  platform::SetHeadless(true);

  CodeChecker checker(log);
  runner::CStream stream{std::vector<uint8_t>(game_data)};
  runner::LoadResult loaded = runner::ReadGameData(stream);
  if (!loaded.Loaded()) return {"game data: " + loaded.message};
  code::RemoveUserConstants();
  if (!runner::DefineUserConstants(resources::Settings().Constants))
    checker.errors.push_back("game.json: field 'constants': Failed to define the constants.");
  checker.CheckScripts();
  checker.CheckActions();
  checker.CheckRooms();
  checker.CheckLibraryCode();
  code::Errors() = code::ErrorState();
  return checker.errors;
}

}  // namespace vendrel::vpack
