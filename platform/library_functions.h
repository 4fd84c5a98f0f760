// Shared libraries that only some games need (video, MIDI music) are opened
// when first used rather than linked: each brings in dozens of further
// libraries, and loading and relocating them would slow every start.
#pragma once

#include <string>

namespace vendrel::platform {

// Functions bound by name from one system library. The library stays open
// for the rest of the run.
class LibraryFunctions {
 public:
  // Opens the library the loader knows as [soname] ("libz.so.1").
  explicit LibraryFunctions(const char* soname);
  LibraryFunctions(const LibraryFunctions&) = delete;
  LibraryFunctions& operator=(const LibraryFunctions&) = delete;

  // Points [function] at the library's function [name]; null when the
  // library or the function is missing (Error() then tells which).
  template <typename Function>
  void Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Find(name));
  }

  // Empty while the library and every function bound so far were found;
  // otherwise the first thing missing, in words.
  const std::string& Error() const { return error_; }

 private:
  void* Find(const char* name);

  std::string soname_;
  void* library_ = nullptr;
  std::string error_;
};

}  // namespace vendrel::platform
