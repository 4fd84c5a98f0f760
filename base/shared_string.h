// SharedString: the text of a string value, shared between the copies of
// the value. Copying one copies a pointer and counts a reference, so reading
// a variable or passing an argument never copies the bytes; a change made
// through a shared text first makes a private copy (copy on write).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace vendrel::interp {

class SharedString {
 public:
  SharedString() = default;
  explicit SharedString(std::string text) { Assign(std::move(text)); }
  SharedString(const SharedString& other) : block_(other.block_) {
    if (block_ != nullptr) ++block_->references;
  }
  SharedString(SharedString&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  ~SharedString() { Release(); }

  SharedString& operator=(const SharedString& other) {
    if (other.block_ != nullptr) ++other.block_->references;
    Release();
    block_ = other.block_;
    return *this;
  }
  SharedString& operator=(SharedString&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  SharedString& operator=(std::string text) {
    Assign(std::move(text));
    return *this;
  }
  SharedString& operator=(std::string_view text) { return *this = std::string(text); }
  SharedString& operator=(const char* text) { return *this = std::string(text); }

  // The bytes; an empty text when nothing was assigned.
  const std::string& text() const { return block_ != nullptr ? block_->text : EmptyText(); }
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return text(); }

  size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  const char* data() const { return text().data(); }
  const char* c_str() const { return text().c_str(); }
  // Byte order (unsigned bytes), as std::string::compare.
  int compare(std::string_view other) const { return std::string_view(text()).compare(other); }

  void clear() {
    Release();
    block_ = nullptr;
  }
  void swap(SharedString& other) noexcept { std::swap(block_, other.block_); }
  SharedString& operator+=(std::string_view more) {
    Mutable().append(more);
    return *this;
  }
  void resize(size_t size) { Mutable().resize(size); }
  // The text to change in place, private to this value.
  std::string& Mutable();

 private:
  struct Block {
    std::string text;
    uint32_t references = 1;
  };

  static const std::string& EmptyText();
  void Assign(std::string&& text);
  void Release() {
    if (block_ != nullptr && --block_->references == 0) delete block_;
  }

  Block* block_ = nullptr;
};

inline bool operator==(const SharedString& a, const SharedString& b) { return a.text() == b.text(); }
inline bool operator==(const SharedString& a, std::string_view b) { return a.text() == b; }
inline bool operator==(const SharedString& a, const char* b) { return a.text() == b; }

std::ostream& operator<<(std::ostream& out, const SharedString& text);

}  // namespace vendrel::interp
