/*
 * Keeps emulated registry values in one text file per root under the user's configuration
 * directory. Each section is a normalised key path, and each line is name=type:data with names and
 * strings percent-escaped. A read parses the whole file under a shared flock on a ".lock" file
 * beside the stores. Every write goes through Modify, which reloads, edits and rewrites the file
 * atomically under the exclusive lock, so concurrent writers do not drop each other's changes.
 * Keys and value names are matched without case through FoldWindowsCase.
 */
#include "platform/registry_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace vendrel::platform {

namespace {

struct StoredValue {
  std::string name;
  // The data is kept in its file form and decoded only when read, so values that are not touched
  // are written back exactly as they were.
  std::string encoded;  // "type:data" as in the file
};

struct StoredKey {
  std::string path;
  std::vector<StoredValue> values;
};

using Store = std::vector<StoredKey>;

constexpr const char* kHeader =
    "; Registry values of games run with Vendrel: one section per key, one line per value\n"
    "; (name=type:data). Types: string, dword, real (8 bytes), hex (bytes).\n";

// Holds an flock on the store's lock file while it lives.
class StoreLock {
 public:
  StoreLock(const std::string& directory, bool exclusive) {
    // If the file cannot be opened, fd_ stays -1 and the caller goes on without a lock.
    fd_ = ::open((directory + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH);
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_ = -1;
};

// [text] with "%", control bytes, non-ASCII bytes, the bytes of [special]
// and blanks at either end written as %XX.
std::string Escape(std::string_view text, std::string_view special) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Blanks at either end are escaped because Parse trims each line; a name " x" is written as
    // "%20x". Escaping "%" itself keeps Unescape from misreading a literal percent sign.
    bool edge_blank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == text.size());
    if (c < 0x20 || c >= 0x7F || c == '%' || edge_blank ||
        special.find(char(c)) != std::string_view::npos) {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes Escape; a "%" not followed by two hexadecimal digits stays as is.
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // This check needs both digits to be present, so a "%4" at the end of the text stays literal.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = HexDigit(text[i + 1]);
      int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += char(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string Trim(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t' || text[start] == '\r'))
    ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return std::string(text.substr(start, end - start));
}

// "\Software\\Vendrel\" and "Software\Vendrel" are the same key.
std::string NormalizeKey(std::string_view key) {
  std::string normal;
  size_t start = 0;
  // Because the loop runs while start <= size, a last component with no trailing backslash is
  // still taken. Empty components from doubled or edge backslashes are dropped, so "\A\\B\"
  // becomes "A\B".
  while (start <= key.size()) {
    size_t end = key.find('\\', start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) {
      if (!normal.empty()) normal += '\\';
      normal += key.substr(start, end - start);
    }
    start = end + 1;
  }
  return normal;
}

bool SameName(std::string_view a, std::string_view b) {
  // The length check rejects names of different size without folding them.
  return a.size() == b.size() && FoldWindowsCase(a) == FoldWindowsCase(b);
}

// Blank lines and ";" comments are skipped, and a bracketed line starts a new key. Value lines
// before any section or without "=" are ignored. Each value line is split at the first "=", which
// is safe because Serialize escapes "=" in names. A repeated section becomes a second entry, and
// FindKey only ever returns the first.
Store Parse(const std::string& text) {
  Store store;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[' && line.back() == ']') {
      store.push_back({NormalizeKey(Unescape(std::string_view(line).substr(1, line.size() - 2))), {}});
      continue;
    }
    size_t equals = line.find('=');
    if (store.empty() || equals == std::string::npos) continue;
    store.back().values.push_back({Unescape(line.substr(0, equals)), line.substr(equals + 1)});
  }
  return store;
}

std::string Serialize(const Store& store) {
  std::string text = kHeader;
  for (const StoredKey& key : store) {
    // Brackets in key paths, and "=", brackets and ";" in names, are escaped so that no line can
    // be mistaken for a section, a comment or a split point.
    text += "\n[" + Escape(key.path, "[]") + "]\n";
    for (const StoredValue& value : key.values)
      text += Escape(value.name, "=[];") + "=" + value.encoded + "\n";
  }
  return text;
}

// A string needs no extra special bytes because its data runs to the end of the line after the
// first colon.
std::string Encode(const RegistryValue& value) {
  switch (value.type) {
    case RegistryValue::Type::String:
      return "string:" + Escape(value.data, "");
    case RegistryValue::Type::Dword:
      return "dword:" + std::to_string(value.dword);
    case RegistryValue::Type::Binary:
      break;
  }
  // An 8-byte binary value that is not NaN is written as "real" using the shortest text that
  // to_chars guarantees reads back to the same double, so Decode restores the same 8 bytes. NaN
  // goes to hex so that its bit pattern is kept. Other lengths are written as uppercase hex, two
  // digits per byte.
  if (value.data.size() == 8) {
    double real;
    std::memcpy(&real, value.data.data(), sizeof real);
    if (!std::isnan(real)) {
      char buffer[64];
      auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, real);
      if (error == std::errc()) return "real:" + std::string(buffer, end);
    }
  }
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "hex:";
  for (char c : value.data) {
    unsigned char byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The type is split off at the first colon. The result is built in a local and assigned only on
// success, so on failure the caller's value is left unchanged. A "dword" or "real" entry must be
// consumed completely; "12x" fails.
bool Decode(std::string_view encoded, RegistryValue& value) {
  size_t colon = encoded.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view type = encoded.substr(0, colon);
  std::string_view data = encoded.substr(colon + 1);
  RegistryValue decoded;
  if (type == "string") {
    decoded.type = RegistryValue::Type::String;
    decoded.data = Unescape(data);
  } else if (type == "dword") {
    decoded.type = RegistryValue::Type::Dword;
    auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), decoded.dword);
    if (error != std::errc() || end != data.data() + data.size()) return false;
  } else if (type == "real") {
    double real = 0;
    auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), real);
    if (error != std::errc() || end != data.data() + data.size()) return false;
    // A real is decoded as an 8-byte binary, matching the type it was encoded from.
    decoded.type = RegistryValue::Type::Binary;
    decoded.data.resize(sizeof real);
    std::memcpy(decoded.data.data(), &real, sizeof real);
  } else if (type == "hex") {
    if (data.size() % 2 != 0) return false;
    decoded.type = RegistryValue::Type::Binary;
    for (size_t i = 0; i < data.size(); i += 2) {
      int high = HexDigit(data[i]);
      int low = HexDigit(data[i + 1]);
      if (high < 0 || low < 0) return false;
      decoded.data += char(high * 16 + low);
    }
  } else {
    return false;
  }
  value = std::move(decoded);
  return true;
}

const char* RootFileName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE.ini";
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT.ini";
    case RegistryRoot::Users: return "HKEY_USERS.ini";
    case RegistryRoot::CurrentUser: break;
  }
  // CurrentUser, and any root not listed above, uses the current-user file.
  return "HKEY_CURRENT_USER.ini";
}

Store Load(RegistryRoot root) {
  std::string text;
  // A missing or unreadable file counts as an empty store.
  if (!ReadWholeFile(RegistryStoreFile(root), text)) return {};
  return Parse(text);
}

StoredKey* FindKey(Store& store, const std::string& path) {
  for (StoredKey& key : store)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

// Loads the store of [root], lets [change] edit it, and writes it back when
// [change] returns true; all under the exclusive lock.
template <class Change>
bool Modify(RegistryRoot root, Change change) {
  // The directory is created before locking because the lock file lives inside it.
  std::string directory = RegistryStoreDirectory();
  if (!CreateDirectories(directory)) return false;
  StoreLock lock(directory, true);
  Store store = Load(root);
  // When the change asks for no write, nothing is rewritten and the call still reports success.
  // The lock is held until return, so it covers the atomic write.
  if (!change(store)) return true;
  std::string text = Serialize(store);
  return WriteFileAtomically(RegistryStoreFile(root), text.data(), text.size());
}

}  // namespace

std::string RegistryStoreDirectory() {
  // XDG_CONFIG_HOME is used only if it is absolute, then HOME, then the password entry, then
  // "/tmp". For example, XDG_CONFIG_HOME=/x gives "/x/vendrel/registry", and HOME=/h alone gives
  // "/h/.config/vendrel/registry".
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* user = ::getpwuid(::getuid());
      home = user ? user->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.config";
  }
  return base + "/vendrel/registry";
}

std::string RegistryStoreFile(RegistryRoot root) {
  return RegistryStoreDirectory() + "/" + RootFileName(root);
}

bool RegistryReadValue(RegistryRoot root, std::string_view key, std::string_view name,
                       RegistryValue& value) {
  std::string directory = RegistryStoreDirectory();
  Store store;
  // Without a directory, no lock file is created and the empty store makes the lookup fail.
  if (IsDirectory(directory)) {
    StoreLock lock(directory, false);
    store = Load(root);
  }
  StoredKey* found = FindKey(store, NormalizeKey(key));
  if (!found) return false;
  for (const StoredValue& stored : found->values)
    if (SameName(stored.name, name)) return Decode(stored.encoded, value);
  return false;
}

bool RegistryWriteValue(RegistryRoot root, std::string_view key, std::string_view name,
                        const RegistryValue& value) {
  return RegistryWriteValues(root, key, {{std::string(name), value}});
}

bool RegistryWriteValues(RegistryRoot root, std::string_view key,
                         const std::vector<std::pair<std::string, RegistryValue>>& values) {
  std::string path = NormalizeKey(key);
  // A missing key is appended at the end. Each name replaces a matching value in place or is
  // appended after the others, so a name repeated in [values] ends with its last entry. The whole
  // batch is one locked rewrite.
  return Modify(root, [&](Store& store) {
    StoredKey* found = FindKey(store, path);
    if (!found) {
      store.push_back({path, {}});
      found = &store.back();
    }
    for (const auto& entry : values) {
      const auto& name = entry.first;
      std::string encoded = Encode(entry.second);
      auto same = [&](const StoredValue& stored) { return SameName(stored.name, name); };
      auto stored = std::find_if(found->values.begin(), found->values.end(), same);
      if (stored != found->values.end())
        stored->encoded = std::move(encoded);
      else
        found->values.push_back({name, std::move(encoded)});
    }
    return true;
  });
}

bool RegistryCreateKey(RegistryRoot root, std::string_view key) {
  std::string path = NormalizeKey(key);
  return Modify(root, [&](Store& store) {
    // An existing key leaves the file untouched, and the call still returns true.
    if (FindKey(store, path)) return false;
    store.push_back({path, {}});
    return true;
  });
}

}  // namespace vendrel::platform
