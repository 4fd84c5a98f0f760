#include "runner/runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <exception>
#include <vector>

#include "base/stream.h"
#include "code/constants.h"
#include "code/scripts.h"
#include "debugger/debugger.h"
#include "dialogs/function_families.h"
#include "graphics/game_graphics.h"
#include "interpreter/actions.h"
#include "interpreter/error_display.h"
#include "interpreter/events.h"
#include "interpreter/external_functions.h"
#include "interpreter/random.h"
#include "interpreter/script_compilation.h"
#include "interpreter/vm.h"
#include "library/library.h"
#include "multiplayer/session.h"
#include "particles/systems.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/input_events.h"
#include "platform/leftovers.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/temp_dir.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "runner/builtin_families.h"
#include "runner/game_data.h"
#include "runner/loading_screen.h"
#include "runner/user_constants.h"
#include "runtime/builtin_variables.h"
#include "runtime/collision.h"
#include "runtime/game_loop.h"
#include "runtime/game_state.h"
#include "runtime/hooks.h"
#include "runtime/input.h"
#include "runtime/saved_game.h"
#include "sound/sound_system.h"

namespace vendrel::runner {

namespace fs = std::filesystem;

void ShowStartupMessage(const std::string& message) {
  // The message must not open behind the loading screen, which has no use
  // once the start-up has failed.
  HideLoadingScreen();
  platform::ShowMessageBox("Vendrel", message, platform::MessageIcon::Error, {"OK"}, 0,
                           /*to_stderr=*/true);
}

bool WriteSupportFiles(const Container& container, const std::string& temp_dir,
                       const std::string& current_dir, ExtractedFiles& extracted) {
  extracted = {};
  extracted.remove_at_end = container.remove_files_at_end;
  // The library is written whatever the flags; nothing loads it, since the
  // matrix and texture routines it held are our own. Files in the run's
  // temporary folder go with it, so they are not flushed to disk.
  if (!temp_dir.empty()) {
    std::string path = (fs::path(temp_dir) / container.library.name).string();
    if (!platform::WriteFileAtomically(path, container.library.bytes.data(),
                                       container.library.bytes.size(), platform::DiskFlush::Skip))
      return false;
  }
  const bool to_temp = container.extract_to_temp != 0;
  const std::string& directory = to_temp ? temp_dir : current_dir;
  const platform::DiskFlush flush = to_temp ? platform::DiskFlush::Skip : platform::DiskFlush::Wait;
  for (const ContainerFile& file : container.extension_files) {
    std::string path = (fs::path(directory) / file.name).string();
    if (container.overwrite_files || !platform::PathExists(path)) {
      if (!platform::WriteFileAtomically(path, file.bytes.data(), file.bytes.size(), flush))
        return false;
      extracted.written.push_back(path);
    }
    extracted.paths.push_back(path);
  }
  return true;
}

void RemoveExtractedFiles(const ExtractedFiles& extracted) {
  if (!extracted.remove_at_end) return;
  std::error_code ignored;
  for (const std::string& path : extracted.written) fs::remove(path, ignored);
}

namespace {

// The container of [game]: a project folder built in memory by
// [build_project], or a game file. On failure the message has been shown
// and false is returned.
bool ObtainContainer(const std::string& game, const ProjectBuilder& build_project,
                     Container& container) {
  if (platform::IsDirectory(game) && build_project) {
    std::string message;
    if (!build_project(game, container, message)) {
      ShowStartupMessage(message);
      return false;
    }
    return true;
  }
  CStream file;
  try {
    file.LoadFromFile(game);
  } catch (const StreamError& error) {
    ShowStartupMessage(std::string("Error: Cannot read the file.\n") + error.what());
    return false;
  }
  ContainerReadResult read = ReadContainer(file);
  file.Clear();
  if (read.problem != ContainerProblem::None) {
    ShowStartupMessage(std::string(ContainerProblemMessage(read.problem)) + "\n" + game);
    return false;
  }
  container = std::move(read.container);
  return true;
}

// Reads the container and writes its support files. On failure the message
// has been shown and false is returned.
bool ReadGameContainer(const std::string& game, const ProjectBuilder& build_project,
                       ExtractedFiles& extracted, CStream& game_data) {
  Container container;
  if (!ObtainContainer(game, build_project, container)) return false;
  std::error_code error;
  std::string current_dir = fs::current_path(error).string();
  if (!WriteSupportFiles(container, platform::TempDir(), current_dir, extracted)) {
    RemoveExtractedFiles({extracted.paths, extracted.written, true});
    ShowStartupMessage(ContainerProblemMessage(ContainerProblem::Corrupted));
    return false;
  }
  game_data = CStream(std::move(container.game_data));
  return true;
}

// Reads the game data into the running game's tables, showing progress.
// On failure the message has been shown and false is returned.
bool LoadGame(CStream& game_data) {
  try {
    LoadResult result = ReadGameData(game_data, ShowProgress,
                                     [] { ShowLoadingScreen(resources::Identity().DebugMode); });
    if (!result.Loaded()) {
      ShowStartupMessage(result.message);
      return false;
    }
    // Actions whose function does not exist are reported one by one; the
    // load goes on.
    for (const std::string& warning : result.warnings)
      platform::ShowMessageBox("Vendrel", warning, platform::MessageIcon::Warning, {"OK"}, 0);
  } catch (const StreamError&) {
    ShowStartupMessage(std::string(kCorruptedGameDataMessage));
    return false;
  }
  return true;
}

// Asked now and then by running game code, so that closing the window stops
// a loop that never ends; the window system is asked at most every 100 ms.
bool CloseRequestedWhileCodeRuns() {
  static std::chrono::steady_clock::time_point asked_at;
  const auto now = std::chrono::steady_clock::now();
  if (now - asked_at < std::chrono::milliseconds(100)) return false;
  asked_at = now;
  return platform::CloseRequestWaiting();
}

// The error, variable and loop options of this run, from the game settings
// and the command line.
void ApplySettings(const RunOptions& options) {
  const resources::GameSettings& settings = resources::Settings();
  interp::ErrorOptions& errors = interp::ErrorSettings();
  errors.abort_on_error = settings.AbortOnError;
  errors.show_errors = settings.ShowErrors;
  errors.write_error_log = settings.WriteErrorLog;
  interp::TheVm().variable_options.uninitialized_is_zero = settings.UninitializedIsZero;
  interp::TheVm().executor.interrupt_requested = &CloseRequestedWhileCodeRuns;
  runtime::LoopOptions& loop = runtime::LoopSettings();
  loop.virtual_clock = options.no_wait;
  loop.max_steps = options.frames;
}

// Where multiplayer sessions are found and hosted, and the game whose
// sessions they are.
void ConfigureMultiplayer(const RunOptions& options) {
  multiplayer::NetworkSettings settings;
  if (options.net_port != 0) settings.port = options.net_port;
  if (!options.net_discovery.empty()) settings.discovery_address = options.net_discovery;
  settings.game = resources::Identity().GameGuid;
  multiplayer::TheMultiplayer().SetSettings(std::move(settings));
}

// Constants, compilation of time lines, scripts and objects, sounds and
// graphics, each step announced on the loading screen. On failure the
// message has been shown and false is returned.
bool PrepareGame() {
  // The process priority setting is left to the operating system's
  // scheduler: raising it needs privileges a game should not ask for.
  if (!DefineUserConstants(resources::Settings().Constants)) {
    ShowStartupMessage("Failed to define the constants.");
    return false;
  }
  ShowProgress(50, "Compiling time line actions");
  if (!interp::PrepareTimeLineActions()) {
    ShowStartupMessage("Failed to compile the actions in the time lines.");
    return false;
  }
  ShowProgress(60, "Compiling scripts");
  if (!interp::CompileScripts()) {
    ShowStartupMessage("Failed to compile the scripts.");
    return false;
  }
  ShowProgress(70, "Compiling object actions");
  if (!interp::PrepareObjectActions()) {
    ShowStartupMessage("Failed to compile the actions in the objects.");
    return false;
  }
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  ShowProgress(80, "Preparing sounds");
  if (hooks.prepare_sounds != nullptr && !hooks.prepare_sounds()) {
    ShowStartupMessage("Failed to prepare the sounds.");
    return false;
  }
  ShowProgress(90, "Preparing graphics");
  if (hooks.prepare_graphics != nullptr && !hooks.prepare_graphics()) {
    if (hooks.shut_down_sound != nullptr) hooks.shut_down_sound();
    return false;
  }
  if (hooks.clear_input != nullptr) hooks.clear_input();
  ShowProgress(100, "Ready");
  HideLoadingScreen();
  return true;
}

// Releases what PrepareGame set up.
void ShutDownRunner() {
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  if (hooks.shut_down_graphics != nullptr) hooks.shut_down_graphics();
  if (hooks.shut_down_sound != nullptr) hooks.shut_down_sound();
  library::CloseAllFiles();
  // The other players see this one leave at once rather than after a
  // time-out.
  multiplayer::TheMultiplayer().End();
}

// Runs the prepared game, under the debugger when it was stored in debug
// mode. Returns whether an error aborted it.
bool RunLoadedGame() {
  if (!resources::Identity().DebugMode) {
    if (runtime::PeekDebugCommand() != nullptr)
      std::fprintf(stderr,
                   "vrun: the game is not stored in debug mode: the debug commands of the input "
                   "file are ignored.\n");
    return runtime::RunGame();
  }
  debugger::StartDebugger();
  return debugger::RunDebuggedGame();
}

}  // namespace

int RunGame(const RunOptions& options, const ProjectBuilder& build_project) {
  platform::SetHeadless(options.headless);
  if (!options.headless) {
    // Without a display the game would run in an invisible window.
    std::string reason;
    if (!platform::FindDisplay(&reason)) {
      std::fprintf(stderr,
                   "vrun: no display found (%s).\n"
                   "Run with --headless to play without a window.\n",
                   reason.c_str());
      return kExitStartupFailed;
    }
  }
  // Whichever way the start-up ends, the loading screen does not outlive it.
  struct LoadingScreenCloser {
    ~LoadingScreenCloser() { HideLoadingScreen(); }
  } loading_screen_closer;
  if (!platform::CreateTempDir())
    ShowStartupMessage("Failed to create temp dir. This can create serious problems with sounds, etc.");

  RunOptions effective = options;
  if (effective.game.empty()) {
    effective.game = platform::OwnExecutablePath();
    effective.game_parameters.insert(effective.game_parameters.begin(), effective.game);
  }
  graphics::SetRequestedScreenshots(effective.screenshots);
  library::SetGameParameters(effective.game_parameters);
  std::error_code no_directory;
  platform::SetGameWorkingDirectory(fs::current_path(no_directory).string());
  // Saved games, INI files and the registry store are written through
  // temporary files beside them; those of runs that were killed stay.
  platform::RemoveLeftovers(platform::GameWorkingDirectory());
  platform::RemoveLeftovers(platform::RegistryStoreDirectory());
  if (!platform::TempDir().empty()) platform::SetExtraAllowedDirectories({platform::TempDir()});
  // Shared libraries that game code names are looked for beside the game
  // file first.
  interp::TheExternalFunctions().SetGameFolder(
      fs::absolute(effective.game, no_directory).parent_path().string());
  interp::TheExternalFunctions().SetSecureModeSource([] { return runtime::Game().secure_mode; });

  RegisterAllFunctionFamilies();
  runtime::RegisterBuiltinVariables();
  std::string input_error;
  if (!runtime::InstallInput(effective.input, &input_error)) {
    ShowStartupMessage(input_error);
    return kExitStartupFailed;
  }
  runtime::InstallCollisionHooks();
  runtime::InstallSavedGameHooks();
  graphics::InstallGameGraphics();
  dialogs::InstallDialogHooks();
  sound::InstallSoundHooks();
  particles::InstallParticleHooks();
  if (!effective.audio_out.empty() && !sound::StartOfflineOutput(effective.audio_out)) {
    ShowStartupMessage("Cannot write the sound output file " + effective.audio_out + ".");
    return kExitStartupFailed;
  }
  if (effective.seed) interp::SeedRandom(*effective.seed);
  ExtractedFiles extracted;
  CStream game_data;
  if (!ReadGameContainer(effective.game, build_project, extracted, game_data))
    return kExitStartupFailed;
  bool loaded = LoadGame(game_data);
  game_data.Clear();
  if (!loaded) {
    RemoveExtractedFiles(extracted);
    return kExitStartupFailed;
  }

  ApplySettings(effective);
  library::SetGameId(resources::Identity().GameId);
  ConfigureMultiplayer(effective);
  interp::InstallErrorHooks();
  runtime::InstallInstanceAccess();
  int status = kExitOk;
  try {
    if (!PrepareGame()) {
      RemoveExtractedFiles(extracted);
      return kExitStartupFailed;
    }
    if (RunLoadedGame()) status = kExitGameAborted;
  } catch (const std::exception&) {
    debugger::CloseDebugger();
    dialogs::CloseDialogWindows();
    ShowStartupMessage("Unexpected error occured when running the game.");
    RemoveExtractedFiles(extracted);
    return kExitStartupFailed;
  }
  debugger::CloseDebugger();
  dialogs::CloseDialogWindows();
  ShutDownRunner();
  RemoveExtractedFiles(extracted);
  return status;
}

}  // namespace vendrel::runner
