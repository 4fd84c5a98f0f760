/*
 * Opens the colour and file choosers for game code. The desktop portal is tried first; when it is
 * unavailable, an ImGui window is drawn in a modal session. When dialogs cannot be shown at all,
 * the scripted answer or the default is used. ColorWindow and FileWindow are ModalDialogs:
 * RunModal calls their Frame until it returns false, and the caller then reads result(). HostPath
 * and GameName convert names between game form and host paths, and both the portal request and the
 * fallback window start from StartPlaceOf. Every outcome is echoed to stderr.
 */
#include "dialogs/choosers.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/modal_session.h"
#include "platform/desktop_portal.h"
#include "platform/paths.h"
#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace fs = std::filesystem;

namespace {

constexpr int kEscapeKey = 27;

// Either a close request or an Escape key press among this frame's keys ends a chooser as a
// cancel.
bool EscapePressed(const DialogInput& input) {
  if (input.close_requested) return true;
  for (const DialogInput::KeyPress& key : input.keys)
    if (key.vk == kEscapeKey) return true;
  return false;
}

// Centres the next window of [width] by [height] in the client area.
void CenterNextWindow(int client_width, int client_height, float width, float height) {
  // ImGuiCond_Appearing places and sizes the window only when it first appears, so the person can
  // move or resize it afterwards.
  ImGui::SetNextWindowPos(ImVec2((float(client_width) - width) / 2,
                                 (float(client_height) - height) / 2),
                          ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Appearing);
}

class ColorWindow final : public ModalDialog {
 public:
  // Game colours hold red in the low byte, so byte i of start becomes picker channel i, scaled to
  // 0..1; 0x0000FF gives red 1, green 0, blue 0.
  explicit ColorWindow(int32_t start) {
    for (int i = 0; i < 3; ++i) rgb_[i] = float((start >> (8 * i)) & 0xFF) / 255.0f;
  }
  bool Frame(const DialogInput& input, int width, int height) override {
    if (EscapePressed(input)) return false;
    CenterNextWindow(width, height, 320, 330);
    bool open = true;
    ImGui::Begin("Color", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::ColorPicker3("##color", rgb_, ImGuiColorEditFlags_NoSidePreview);
    if (ImGui::Button("OK", ImVec2(80, 0))) {
      result_ = 0;
      // Each channel is rounded back to a byte in the same position; 0.5 gives 0.5*255+0.5, which
      // truncates to 128.
      for (int i = 0; i < 3; ++i) result_ |= int32_t(rgb_[i] * 255.0f + 0.5f) << (8 * i);
      open = false;
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(80, 0))) open = false;
    ImGui::End();
    return open;
  }
  int32_t result() const { return result_; }

 private:
  float rgb_[3] = {0, 0, 0};
  // Stays -1, meaning cancelled, unless OK packs a colour into it.
  int32_t result_ = -1;
};

// The host name of a game name, made absolute against the working
// directory.
fs::path HostPath(const std::string& game_name) {
  return fs::path(platform::ResolveGamePath(game_name));
}

std::string GameName(const fs::path& path) { return platform::HostNameToGame(path.string()); }

// Where a file chooser starts: the folder of the default name (the
// working directory when it has none or it does not exist), and the
// default file name itself; for folders, the default folder.
struct StartPlace {
  fs::path folder;
  std::string name;
};

StartPlace StartPlaceOf(FileChooserMode mode, const std::string& start_name) {
  StartPlace place;
  std::error_code error;
  // With the error_code overload, a failure leaves the folder empty instead of throwing.
  place.folder = fs::current_path(error);
  if (start_name.empty()) return place;
  const fs::path start = HostPath(start_name);
  if (mode == FileChooserMode::Folder) {
    if (fs::is_directory(start, error)) place.folder = start;
  } else {
    // The default file name is kept even when its folder does not exist, so the chooser still
    // proposes it in the working directory.
    place.name = start.filename().string();
    if (start.has_parent_path() && fs::is_directory(start.parent_path(), error))
      place.folder = start.parent_path();
  }
  return place;
}

class FileWindow final : public ModalDialog {
 public:
  FileWindow(FileChooserMode mode, const std::string& caption, const std::string& filter,
             const std::string& start_name)
      : mode_(mode), caption_(caption), filters_(ParseFileFilter(filter)) {
    StartPlace start = StartPlaceOf(mode, start_name);
    folder_ = std::move(start.folder);
    name_ = std::move(start.name);
    List();
  }

  bool Frame(const DialogInput& input, int width, int height) override {
    if (EscapePressed(input)) return false;
    CenterNextWindow(width, height, std::min(560.0f, float(width) - 16),
                     std::min(420.0f, float(height) - 16));
    bool open = true;
    // The text after ### alone gives the window its ImGui id, so the caption can differ without
    // making a new window.
    const std::string title = platform::Utf8FromCp1252(caption_) + "###chooser";
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(folder_.string().c_str());
    if (ImGui::Button("Up") && folder_.has_parent_path()) {
      folder_ = folder_.parent_path();
      List();
    }
    // Reserves room below the list for the name row, plus a third row when the filter combo is
    // shown.
    const float footer = ImGui::GetFrameHeightWithSpacing() * (filters_.empty() ? 2 : 3);
    ImGui::BeginChild("entries", ImVec2(0, -footer), true);
    // A folder entered by double click is only remembered here and entered after the loop, because
    // List rebuilds entries_ while it is being iterated.
    fs::path enter;
    for (const Entry& entry : entries_) {
      const std::string label = (entry.folder ? "[" + entry.name + "]" : entry.name);
      if (ImGui::Selectable(label.c_str(), entry.name == name_,
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        // A double click on a folder enters it. A click on a file selects it, and a folder is
        // selected only in Folder mode. A double click on a file tries to accept it, and the
        // window stays open when Accept refuses.
        if (entry.folder && ImGui::IsMouseDoubleClicked(0)) {
          enter = folder_ / entry.name;
        } else if (!entry.folder || mode_ == FileChooserMode::Folder) {
          name_ = entry.name;
          if (!entry.folder && ImGui::IsMouseDoubleClicked(0)) open = !Accept();
        }
      }
    }
    ImGui::EndChild();
    if (!enter.empty()) {
      folder_ = enter;
      name_.clear();
      List();
    }
    // The negative width leaves space at the right for the two buttons on the same row.
    ImGui::SetNextItemWidth(-170);
    ImGui::InputText("##name", &name_);
    ImGui::SameLine();
    if (ImGui::Button(mode_ == FileChooserMode::Save ? "Save" : "OK", ImVec2(76, 0)) && Accept())
      open = false;
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(76, 0))) open = false;
    if (!filters_.empty()) {
      ImGui::SetNextItemWidth(-1);
      // filter_ is set only from indexes of filters_, and this block runs only when filters_ is
      // not empty.
      const std::string current = platform::Utf8FromCp1252(filters_[filter_].description);
      if (ImGui::BeginCombo("##filter", current.c_str())) {
        for (size_t i = 0; i < filters_.size(); ++i) {
          if (ImGui::Selectable(platform::Utf8FromCp1252(filters_[i].description).c_str(), i == filter_)) {
            filter_ = i;
            List();
          }
        }
        ImGui::EndCombo();
      }
    }
    ImGui::End();
    return open;
  }

  const std::string& result() const { return result_; }

 private:
  struct Entry {
    std::string name;
    bool folder = false;
  };

  // Masks are matched against the game form of the name. With no filters, every file passes.
  bool Matches(const std::string& name) const {
    if (filters_.empty()) return true;
    for (const std::string& mask : filters_[filter_].masks)
      if (platform::MatchesWildcard(platform::HostNameToGame(name), mask)) return true;
    return false;
  }

  void List() {
    entries_.clear();
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      // Names starting with a dot are hidden. A failing directory read stops the listing with the
      // entries read so far.
      if (name.empty() || name[0] == '.') continue;
      std::error_code kind_error;
      const bool folder = it->is_directory(kind_error);
      // Folders are always listed so they can be entered. Files are listed only outside Folder
      // mode, and only when they match the current filter.
      if (folder || (mode_ != FileChooserMode::Folder && Matches(name)))
        entries_.push_back({name, folder});
    }
    // Folders come first, then names in byte order; for example [b], [z], a.txt, c.txt.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.folder != b.folder ? a.folder : a.name < b.name;
    });
  }

  // Takes the chosen name; false when it does not do (a file to open that
  // does not exist).
  bool Accept() {
    // An empty name chooses the folder being shown, which is how Folder mode can accept it.
    const fs::path chosen = name_.empty() ? folder_ : folder_ / name_;
    std::error_code error;
    // Open needs an existing regular file; Save needs a name but may name a new file; Folder
    // accepts any path.
    if (mode_ == FileChooserMode::Open && !fs::is_regular_file(chosen, error)) return false;
    if (mode_ == FileChooserMode::Save && name_.empty()) return false;
    result_ = GameName(chosen);
    return true;
  }

  FileChooserMode mode_;
  std::string caption_;
  std::vector<FileFilter> filters_;
  size_t filter_ = 0;
  fs::path folder_;
  std::string name_;
  std::vector<Entry> entries_;
  std::string result_;
};

// Empty without a default, and empty for Open when the default is not an existing regular file;
// otherwise the default made absolute, in game form.
std::string DefaultFileAnswer(FileChooserMode mode, const std::string& start_name) {
  if (start_name.empty()) return "";
  const fs::path path = HostPath(start_name);
  std::error_code error;
  if (mode == FileChooserMode::Open && !fs::is_regular_file(path, error)) return "";
  return GameName(path);
}

// The same chooser asked of the desktop: texts in UTF-8, places as host
// paths.
platform::PortalFileRequest PortalRequest(FileChooserMode mode, const std::string& caption,
                                          const std::string& filter,
                                          const std::string& start_name) {
  using Kind = platform::PortalFileRequest::Kind;
  platform::PortalFileRequest request;
  request.kind = mode == FileChooserMode::Open   ? Kind::Open
                 : mode == FileChooserMode::Save ? Kind::Save
                                                 : Kind::Folder;
  request.title = platform::Utf8FromCp1252(caption);
  const StartPlace start = StartPlaceOf(mode, start_name);
  request.current_folder = start.folder.string();
  request.current_name = start.name;
  for (const FileFilter& entry : ParseFileFilter(filter))
    request.filters.push_back({platform::Utf8FromCp1252(entry.description), entry.masks});
  return request;
}

// The kind word written in the stderr echo.
const char* ChooserKind(FileChooserMode mode) {
  switch (mode) {
    case FileChooserMode::Open: return "open file";
    case FileChooserMode::Save: return "save file";
    case FileChooserMode::Folder: break;
  }
  return "folder";
}

}  // namespace

// Reads description and mask pairs separated by bars. "Images|*.bmp; *.png|All|" gives Images with
// *.bmp and *.png, and All with *.*, because an entry without masks gets *.*; a last description
// with no bar also gets *.*.
std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilter> filters;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    const std::string description = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    std::string masks;
    if (bar != std::string::npos) {
      const size_t next = filter.find('|', bar + 1);
      masks = filter.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
      start = next == std::string::npos ? filter.size() : next + 1;
    } else {
      start = filter.size();
    }
    FileFilter entry;
    entry.description = description;
    size_t mask_start = 0;
    // The <= lets an empty mask text pass once. Masks are split at semicolons and trimmed of
    // spaces, and empty ones are dropped.
    while (mask_start <= masks.size()) {
      const size_t semicolon = masks.find(';', mask_start);
      std::string mask = masks.substr(mask_start, semicolon == std::string::npos ? std::string::npos
                                                                                : semicolon - mask_start);
      while (!mask.empty() && mask.front() == ' ') mask.erase(mask.begin());
      while (!mask.empty() && mask.back() == ' ') mask.pop_back();
      if (!mask.empty()) entry.masks.push_back(mask);
      if (semicolon == std::string::npos) break;
      mask_start = semicolon + 1;
    }
    if (entry.masks.empty()) entry.masks.push_back("*.*");
    filters.push_back(std::move(entry));
  }
  return filters;
}

int32_t ChooseColor(int32_t start) {
  int32_t result = start;
  // A cancel from the portal gives -1. Only an Unavailable portal falls back to the built-in
  // window.
  if (CanShowDialogs()) {
    const platform::PortalAnswer answer = platform::PortalPickColor(DropWindowInput);
    if (answer.outcome != platform::PortalOutcome::Unavailable) {
      result = answer.outcome == platform::PortalOutcome::Chosen ? answer.color : -1;
    } else {
      ColorWindow window(start);
      RunModal(window);
      result = window.result();
    }
  } else if (std::optional<ScriptedAnswer> answer = TakeScriptedAnswer()) {
    // A scripted colour keeps only its low 24 bits. A scripted answer of any other kind leaves the
    // start colour.
    if (answer->kind == AnswerKind::kAnswerColor) result = answer->a & 0xFFFFFF;
    if (answer->kind == AnswerKind::kAnswerCancel) result = -1;
  }
  EchoDialog("color", std::to_string(start), std::to_string(result));
  return result;
}

std::string ChooseFile(FileChooserMode mode, const std::string& caption, const std::string& filter,
                       const std::string& start_name) {
  std::string result;
  if (CanShowDialogs()) {
    const platform::PortalAnswer answer =
        platform::PortalChooseFile(PortalRequest(mode, caption, filter, start_name), DropWindowInput);
    if (answer.outcome != platform::PortalOutcome::Unavailable) {
      // A portal cancel leaves the result empty; a chosen host path is converted back into game
      // form.
      if (answer.outcome == platform::PortalOutcome::Chosen) result = GameName(answer.path);
    } else {
      FileWindow window(mode, caption, filter, start_name);
      RunModal(window);
      result = window.result();
    }
  } else {
    // The default stands unless a scripted file or cancel answer replaces it; a scripted file
    // answer with empty text also gives "".
    result = DefaultFileAnswer(mode, start_name);
    if (std::optional<ScriptedAnswer> answer = TakeScriptedAnswer()) {
      if (answer->kind == AnswerKind::kAnswerFile)
        result = answer->text.empty() ? "" : GameName(HostPath(answer->text));
      if (answer->kind == AnswerKind::kAnswerCancel) result.clear();
    }
  }
  // Both names are quoted, so line breaks in them keep the echo on one line.
  EchoDialog(ChooserKind(mode), Quoted(start_name), Quoted(result));
  return result;
}

}  // namespace vendrel::dialogs
