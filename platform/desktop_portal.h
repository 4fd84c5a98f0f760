// The desktop's own choosers through the XDG desktop portal on the session
// D-Bus: files to open or save, folders, and a colour picked from the
// screen. A portal counts as there when it answers within a short bound;
// otherwise (no session bus, no portal, a portal too old for the request)
// the caller gets Unavailable at once and shows a chooser of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vendrel::platform {

enum class PortalOutcome { Unavailable, Chosen, Cancelled };

struct PortalFileRequest {
  enum class Kind { Open, Save, Folder };
  Kind kind = Kind::Open;
  std::string title;           // UTF-8
  std::string current_folder;  // host path; empty: the portal's choice
  std::string current_name;    // file name proposed for saving (UTF-8)
  // Named lists of Windows masks ("*.txt", "*.*"), matched without regard
  // to case as Windows matches them.
  struct Filter {
    std::string name;  // UTF-8
    std::vector<std::string> masks;
  };
  std::vector<Filter> filters;
};

struct PortalAnswer {
  PortalOutcome outcome = PortalOutcome::Unavailable;
  std::string path;   // Chosen file or folder: a host path
  int32_t color = 0;  // Chosen colour: red in the low byte
};

// Called about every 50 ms while the person chooses, so that the caller's
// window stays alive.
using PortalWaitCallback = std::function<void()>;

PortalAnswer PortalChooseFile(const PortalFileRequest& request, const PortalWaitCallback& waiting);
PortalAnswer PortalPickColor(const PortalWaitCallback& waiting);

// A Windows mask as a portal glob: "*.*" is "*", letters match either case
// ("*.txt" gives "*.[tT][xX][tT]").
std::string PortalGlob(const std::string& mask);

}  // namespace vendrel::platform
