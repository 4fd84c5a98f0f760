/*
 * Implements the text and binary file slots on top of platform::FileHandle, plus the one shared
 * slot table. A text file keeps a State apart from its handle. Its reads stop before a CR, LF or
 * CR LF line end, and its writes emit CR LF and fixed four-decimal numbers. A binary file
 * remembers its path and link policy so that Rewrite can reopen the same file. can_read_ and
 * can_write_, set from the open mode, gate byte access. Files() hands every caller the same static
 * FileTables.
 */
#include "library/files.h"

#include "library/text_format.h"

namespace vendrel::library {

using Mode = platform::FileHandle::Mode;

// CTextFile ------------------------------------------------------------------

bool CTextFile::Open(const std::string& host_path, Mode mode, State state, Links links) {
  // The old handle is closed first so a reused slot never keeps its previous file. state_ is
  // assigned whatever file_.Open then returns.
  file_.Close();
  state_ = state;
  return file_.Open(host_path, mode, links);
}

bool CTextFile::OpenRead(const std::string& host_path) {
  return Open(host_path, Mode::Read, State::Reading, Links::Follow);
}

bool CTextFile::OpenWrite(const std::string& host_path, Links links) {
  return Open(host_path, Mode::Write, State::Writing, links);
}

bool CTextFile::OpenAppend(const std::string& host_path, Links links) {
  return Open(host_path, Mode::Append, State::Writing, links);
}

bool CTextFile::Close() {
  state_ = State::Closed;
  return file_.Close();
}

bool CTextFile::AtEnd() { return !file_.IsOpen() || file_.AtEnd(); }

bool CTextFile::ReadString(std::string& text) {
  if (!file_.IsOpen()) return false;
  text.clear();
  // Peek leaves the CR or LF unread, so a following ReadLine consumes it. The loop also stops when
  // Peek turns negative at the end of the file.
  for (int c = file_.Peek(); c >= 0 && c != '\r' && c != '\n'; c = file_.Peek())
    text.push_back(char(file_.Get()));
  return true;
}

bool CTextFile::ReadReal(double& value) {
  if (!file_.IsOpen()) return false;
  // Blanks, tabs, line ends and other control characters come first.
  while (file_.Peek() >= 0 && file_.Peek() <= ' ') file_.Get();
  std::string token;
  while (file_.Peek() > ' ') token.push_back(char(file_.Get()));
  value = 0;
  if (token.empty()) return true;  // the end of the file reads as 0
  return ParseTextReal(token, value);
}

bool CTextFile::ReadLine() {
  if (!file_.IsOpen()) return false;
  int c;
  while ((c = file_.Get()) >= 0) {
    if (c == '\n') break;
    if (c == '\r') {
      // A CR directly followed by LF counts as one line end, so CR LF files do not yield an extra
      // empty line.
      if (file_.Peek() == '\n') file_.Get();
      break;
    }
  }
  return true;
}

bool CTextFile::WriteString(std::string_view text) { return file_.Write(text); }

bool CTextFile::WriteReal(double value) { return file_.Write(" " + FormatFixed4(value)); }

bool CTextFile::WriteLine() { return file_.Write("\r\n"); }

// CBinaryFile ----------------------------------------------------------------

bool CBinaryFile::Open(const std::string& host_path, int64_t mode, Links links) {
  file_.Close();
  open_ = true;
  path_ = host_path;
  links_ = links;
  // Mode 0 gives read only, mode 1 gives write only, and any other value, for example 2 or -1,
  // gives both.
  can_read_ = mode != 1;
  can_write_ = mode != 0;
  // Mode 1 maps to WriteExisting, so opening for writing does not create a missing file. Only
  // Rewrite opens with a create mode.
  Mode open_mode = mode == 0 ? Mode::Read : mode == 1 ? Mode::WriteExisting : Mode::ReadWrite;
  return file_.Open(host_path, open_mode, links);
}

bool CBinaryFile::Rewrite() {
  file_.Close();
  // The reopen uses path_ and links_ from the last Open, so it only makes sense after Open.
  if (!file_.Open(path_, Mode::ReadWriteCreate, links_)) return false;
  // After a rewrite both directions are allowed, even for a slot first opened with mode 0 or 1.
  can_read_ = can_write_ = true;
  return true;
}

bool CBinaryFile::Close() {
  open_ = false;
  can_read_ = can_write_ = false;
  return file_.Close();
}

bool CBinaryFile::WriteByte(unsigned char byte) {
  // A file opened with mode 0 fails here without touching the handle.
  return can_write_ && file_.Write(std::string_view(reinterpret_cast<const char*>(&byte), 1),
                                   false);
}

FileTables& Files() {
  // A function-local static, built on the first call and then shared by every caller.
  static FileTables tables;
  return tables;
}

}  // namespace vendrel::library
