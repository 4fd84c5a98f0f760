/*
 * Handles files through POSIX calls: a FileHandle that wraps a C stream opened from a descriptor,
 * plus helpers that test, create, rename, copy and read whole files. Replacing a file writes a
 * temporary beside it and renames it over the target, so readers see either the old or the new
 * contents; with durability both the file and its directory are synced. Replacement follows a
 * symbolic link so the link stays and its target gets the new contents. FileHandle records its
 * last access so a read after a write gets the positioning call C streams need, and it syncs on
 * close only after writing.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/leftovers.h"

namespace vendrel::platform {

namespace {

// write may take fewer bytes than asked, so this loops until all are written; EINTR retries and
// any other error gives false.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= size_t(written);
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Syncing the folder makes a rename or creation in it last across a crash; a folder that cannot be
// opened is skipped.
void SyncDirectoryOf(const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A new temporary file beside [path] (so the rename stays on one file
// system), opened for writing; -1 on failure.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  // mkostemp fills in the pattern in place, so [temporary] ends up holding the real name used
  // later for rename and unlink.
  temporary = TemporaryPatternBeside(path);
  return ::mkostemp(temporary.data(), O_CLOEXEC);
}

// Writes [data] to a temporary file and renames it over [path]; the new
// file gets [mode] (or, when [mode] is 0, the usual permissions).
bool ReplaceThroughTemporary(const std::string& path, std::string_view data, bool durable,
                             int source_fd, mode_t mode) {
  std::string temporary;
  int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) return false;
  bool ok = true;
  // With a source descriptor the contents are copied from it in 64 KiB chunks and [data] is not
  // used.
  if (source_fd >= 0) {
    char buffer[65536];
    for (;;) {
      ssize_t got = ::read(source_fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      // A read of 0 is the end of the source; a failed read ends the copy with ok false.
      if (got <= 0) break;
      if (!WriteAll(fd, buffer, size_t(got))) {
        ok = false;
        break;
      }
    }
  } else {
    ok = WriteAll(fd, data.data(), data.size());
  }
  // umask can only be read by setting it, so it is set and put back; with umask 022 the file gets
  // 0644. mkostemp creates with 0600, so without this the file would stay private.
  if (mode == 0) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ok = ok && ::fchmod(fd, mode) == 0;
  if (durable) ok = ok && ::fsync(fd) == 0;
  // close runs even after a failure so the descriptor is always released, and its own failure also
  // fails the call.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  // On any failure the temporary is removed and the target keeps its old contents.
  if (!ok) ::unlink(temporary.c_str());
  if (ok && durable) SyncDirectoryOf(path);
  return ok;
}

// [path], or the file a symbolic link at [path] points to.
std::string FollowLink(const std::string& path) {
  struct stat info;
  // Only a symbolic link is resolved; realpath follows the whole chain, and when it fails the link
  // path itself is replaced.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

}  // namespace

// FileHandle -----------------------------------------------------------------

bool FileHandle::Open(const std::string& path, Mode mode, Links links) {
  Close();
  // Refuse adds O_NOFOLLOW, so a link as the last part of the path makes the open fail.
  int flags = O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
  const char* stdio_mode = "rb";
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      stdio_mode = "rb";
      break;
    case Mode::Write:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      stdio_mode = "wb";
      break;
    case Mode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      stdio_mode = "ab";
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      stdio_mode = "r+b";
      break;
    case Mode::WriteExisting:
      flags |= O_WRONLY;
      stdio_mode = "wb";  // fdopen never truncates
      break;
    case Mode::ReadWriteCreate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      stdio_mode = "w+b";
      break;
  }
  // 0666 is narrowed by the umask for files this open creates.
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return false;
  struct stat info;
  // A folder can be opened read-only, so it is refused here.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return false;
  }
  file_ = ::fdopen(fd, stdio_mode);
  if (!file_) {
    ::close(fd);
    return false;
  }
  // The state of any earlier file is reset for the new one.
  written_ = false;
  last_ = LastAccess::None;
  return true;
}

bool FileHandle::Close() {
  if (!file_) return true;
  bool ok = std::fflush(file_) == 0;
  // Only a handle that wrote pays for fsync.
  if (written_) ok = ::fsync(::fileno(file_)) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

// Switching between reading and writing inserts a seek to the current position; the first access
// or the same kind again needs none.
bool FileHandle::PrepareFor(LastAccess access) {
  if (!file_) return false;
  // C streams need a positioning call between a write and a read.
  if (last_ != LastAccess::None && last_ != access && std::fseek(file_, 0, SEEK_CUR) != 0)
    return false;
  last_ = access;
  return true;
}

int FileHandle::Get() {
  if (!PrepareFor(LastAccess::Read)) return -1;
  int c = std::getc(file_);
  return c == EOF ? -1 : c;
}

int FileHandle::Peek() {
  if (!PrepareFor(LastAccess::Read)) return -1;
  int c = std::getc(file_);
  // clearerr drops the end-of-file flag the peek set, so later reads are not stopped by it.
  if (c == EOF) {
    std::clearerr(file_);
    return -1;
  }
  std::ungetc(c, file_);
  return c;
}

bool FileHandle::Write(std::string_view bytes, bool flush) {
  if (!PrepareFor(LastAccess::Write)) return false;
  // Any write call, even an empty one, makes Close sync.
  written_ = true;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    return false;
  return !flush || std::fflush(file_) == 0;
}

int64_t FileHandle::Size() {
  // Buffered bytes are flushed first so the size counts them.
  if (!file_ || std::fflush(file_) != 0) return -1;
  struct stat info;
  if (::fstat(::fileno(file_), &info) != 0) return -1;
  return int64_t(info.st_size);
}

int64_t FileHandle::Position() {
  if (!file_) return -1;
  return int64_t(::ftello(file_));
}

bool FileHandle::Seek(int64_t position) {
  if (!file_ || position < 0) return false;
  // A seek meets the positioning rule, so the next access needs no extra one.
  last_ = LastAccess::None;
  return ::fseeko(file_, off_t(position), SEEK_SET) == 0;
}

bool FileHandle::Truncate() {
  if (!file_ || std::fflush(file_) != 0) return false;
  // The file is cut to zero length and the position rewound to its start.
  if (::ftruncate(::fileno(file_), 0) != 0) return false;
  written_ = true;
  last_ = LastAccess::None;
  return ::fseeko(file_, 0, SEEK_SET) == 0;
}

// File-system operations ------------------------------------------------------

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  return IsRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CreateDirectories(const std::string& path) {
  if (IsDirectory(path)) return true;
  std::string partial;
  size_t start = 0;
  // "a/b/c" makes "a", then "a/b", then "a/b/c"; a leading "/" gives an empty first part, which is
  // skipped.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    // EEXIST is accepted here, so the final check confirms the path really is a folder and not a
    // file.
    if (!partial.empty() && ::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    start = end + 1;
  }
  return IsDirectory(path);
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  // RENAME_NOREPLACE fails with EEXIST when [to] exists; EINVAL or ENOSYS mean the flag itself is
  // not supported.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check, then rename.
  struct stat info;
  // lstat counts even a dangling link at [to] as existing.
  if (::lstat(to.c_str(), &info) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info;
  // The copy keeps the source's permission bits, is always synced, and goes through any link at
  // [to].
  bool ok = ::fstat(source, &info) == 0 && S_ISREG(info.st_mode) &&
            ReplaceThroughTemporary(FollowLink(to), {}, true, source, info.st_mode & 07777);
  ::close(source);
  return ok;
}

bool ReplaceFileContents(const std::string& link, std::string_view data, bool durable) {
  std::string path = FollowLink(link);
  struct stat info;
  // An existing file keeps its permission bits; a new one gets 0, which means the umask default.
  mode_t mode = ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
  return ReplaceThroughTemporary(path, data, durable, -1, mode);
}

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  SyncDirectoryOf(path);
  return ok;
}

bool ReadFileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  identity.device = uint64_t(info.st_dev);
  identity.inode = uint64_t(info.st_ino);
  identity.size = int64_t(info.st_size);
  // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
  identity.modified_nanoseconds =
      int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
  return true;
}

namespace {

// ReadWholeFile into a string or a byte vector: the size the file has when
// opened is read straight into place, in one piece when the system allows;
// a file that grows meanwhile is read on to its end.
template <typename Bytes>
bool ReadWholeFileInto(const std::string& path, Bytes& contents, std::string* reason) {
  auto fail = [reason](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool folder = S_ISDIR(info.st_mode);
    ::close(fd);
    return fail(folder ? "it is a folder" : "it is not a regular file");
  }
  // One byte more than the size shows the end without a second round.
  Bytes read(size_t(info.st_size) + 1, 0);
  size_t used = 0;
  int read_error = 0;
  for (;;) {
    // A full buffer doubles: a 10-byte file gets 11 bytes, and if it grows past 11 before reading
    // ends the buffer goes to 22.
    if (used == read.size()) read.resize(read.size() * 2);
    ssize_t got = ::read(fd, read.data() + used, read.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) read_error = errno;
    if (got <= 0) break;
    used += size_t(got);
  }
  ::close(fd);
  if (read_error != 0) return fail(std::strerror(read_error));
  // The buffer is cut back to the bytes actually read.
  read.resize(used);
  contents = std::move(read);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& contents, std::string* reason) {
  return ReadWholeFileInto(path, contents, reason);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& contents, std::string* reason) {
  return ReadWholeFileInto(path, contents, reason);
}

}  // namespace vendrel::platform
