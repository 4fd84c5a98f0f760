// The container side of vpack: container.json and the extensions/ folder of
// a project, and the self-launching layout of the game file.
//
// container.json (optional; every field has a default):
//   { "remove_files_at_end": false, "overwrite_files": false,
//     "extract_to_temp": true, "library_name": "D3DX8.dll" }
// extensions/: every plain file in it is carried as an extension file.
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/files.h"
#include "runner/container.h"
#include "tools/vpack/project.h"
#include "tools/vpack/project_json.h"
#include "tools/vpack/vpack.h"

namespace vendrel::vpack {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Used when container.json is missing or has no library_name.
constexpr const char* kDefaultLibraryName = "D3DX8.dll";

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Turns a failed write into an exception that names the path.
  if (!platform::WriteFileAtomically(path.string(), bytes.data(), bytes.size()))
    throw std::runtime_error("cannot write " + path.string());
}

// Reads container.json and the extensions folder into a Container. A project with neither gets the
// defaults set just below.
runner::Container ReadContainerSettings(const fs::path& project) {
  runner::Container container;
  // These are set before the file check, so they also hold when container.json is absent.
  container.extract_to_temp = 1;
  container.library.name = kDefaultLibraryName;
  fs::path settings_file = project / "container.json";
  if (fs::exists(settings_file)) {
    json settings;
    try {
      // The whole read sits inside the try. A parse error, or a field of the wrong type
      // (json::value throws then), becomes an error that names the file.
      std::vector<uint8_t> bytes = ReadFileBytes(settings_file, "container.json");
      settings = json::parse(bytes.begin(), bytes.end());
      container.remove_files_at_end = settings.value("remove_files_at_end", false);
      container.overwrite_files = settings.value("overwrite_files", false);
      container.extract_to_temp = settings.value("extract_to_temp", true) ? 1 : 0;
      container.library.name = settings.value("library_name", std::string(kDefaultLibraryName));
    } catch (const json::exception& error) {
      throw std::runtime_error(settings_file.string() + ": " + error.what());
    }
    if (!runner::IsPlainFileName(container.library.name))
      throw std::runtime_error(settings_file.string() + ": library_name must be a plain file name");
  }
  fs::path extensions = project / "extensions";
  if (fs::is_directory(extensions)) {
    std::vector<fs::path> files;
    // Only plain files directly in the folder count; subfolders and their contents are ignored.
    for (const auto& entry : fs::directory_iterator(extensions))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same folder pack the same bytes.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::string name = file.filename().string();
      // The runner's end-of-files name is refused for extension files.
      if (name == runner::kEndOfFilesName)
        throw std::runtime_error(file.string() + ": an extension file cannot be named READY");
      container.extension_files.push_back({name, ReadFileBytes(file, "extensions/" + name)});
    }
  }
  return container;
}

// Writes all four fields, defaults included, and an extensions folder only when there are files
// for it.
void WriteContainerSettings(const runner::Container& container, const fs::path& project) {
  json settings = {{"remove_files_at_end", container.remove_files_at_end},
                   {"overwrite_files", container.overwrite_files},
                   {"extract_to_temp", container.extract_to_temp != 0},
                   {"library_name", container.library.name}};
  // Indented by two, with a final newline.
  std::string text = settings.dump(2) + "\n";
  WriteWholeFile(project / "container.json", std::vector<uint8_t>(text.begin(), text.end()));
  if (container.extension_files.empty()) return;
  fs::create_directories(project / "extensions");
  for (const runner::ContainerFile& file : container.extension_files)
    WriteWholeFile(project / "extensions" / file.name, file.bytes);
}

}  // namespace

runner::Container BuildContainer(const fs::path& project) {
  if (!fs::is_directory(project)) throw std::runtime_error(project.string() + " is not a folder");
  if (!fs::is_regular_file(project / "game.json"))
    throw std::runtime_error(project.string() +
                             " is not a project folder: it holds no game.json");
  runner::Container container = ReadContainerSettings(project);
  try {
    // E.g. "rooms/a.json: ..." is rethrown as "PROJECT/rooms/a.json: ...".
    container.game_data = BuildGameData(project);
  } catch (const ProjectError& error) {
    // The messages name files relative to the project.
    throw ProjectError((project / error.what()).string());
  }
  return container;
}

// Lists the project's files that [log] did not record as read, as sorted paths relative to
// [project] with forward slashes.
std::vector<std::string> UnusedFiles(const fs::path& project, const ReadLog& log) {
  std::vector<std::string> unused;
  std::error_code error;
  // These are the error_code forms, so an unreadable folder ends the walk instead of throwing.
  fs::recursive_directory_iterator entries(project, error), end;
  for (; !error && entries != end; entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    // Hidden files and folders belong to editors and version control.
    if (entry.path().filename().string().starts_with(".")) {
      // This skips everything inside a hidden folder as well as the folder itself.
      if (entry.is_directory()) entries.disable_recursion_pending();
      continue;
    }
    if (entry.is_regular_file() && !log.WasRead(entry.path()))
      unused.push_back(entry.path().lexically_relative(project).generic_string());
  }
  std::sort(unused.begin(), unused.end());
  return unused;
}

// Lays out the game file: the launch line, zeros up to runner::kContainerOffset, then the
// container.
void WriteGameFile(const runner::Container& container, const fs::path& game) {
  runner::CStream out;
  std::string launch_line = kLaunchLine;
  out.WriteBytes(launch_line.data(), launch_line.size());
  std::vector<uint8_t> padding(runner::kContainerOffset - launch_line.size(), 0);
  out.WriteBytes(padding.data(), padding.size());
  runner::WriteContainer(out, container);
  WriteWholeFile(game, out.Bytes());
  // The umask can only be read by setting it, so it is set and then restored. With a mask of 022,
  // the file gets 0755, so it can be run.
  mode_t mask = ::umask(0);
  ::umask(mask);
  fs::permissions(game, static_cast<fs::perms>(0777 & ~mask), fs::perm_options::replace);
}

void BuildGameFile(const fs::path& project, const fs::path& game) {
  WriteGameFile(BuildContainer(project), game);
}

// Reads [game] and rebuilds a project folder from it.
void UnpackGameFile(const fs::path& game, const fs::path& project) {
  runner::CStream file;
  try {
    file.LoadFromFile(game.string());
  } catch (const runner::StreamError& error) {
    // The stream error is rethrown as a runtime_error with the same message.
    throw std::runtime_error(error.what());
  }
  runner::ContainerReadResult read = runner::ReadContainer(file);
  if (read.problem != runner::ContainerProblem::None)
    throw std::runtime_error(game.string() + ": " +
                             runner::ContainerProblemMessage(read.problem));
  // The folder exists before the game data is unpacked into it; the container settings are written
  // last.
  fs::create_directories(project);
  UnpackGameData(read.container.game_data, project);
  WriteContainerSettings(read.container, project);
}

}  // namespace vendrel::vpack
