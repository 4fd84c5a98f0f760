/*
 * Copy on write for SharedString: a null block stands for the empty text, and a block with one
 * reference may be changed in place.
 */
#include "base/shared_string.h"

#include <ostream>

namespace vendrel::interp {

const std::string& SharedString::EmptyText() {
  static const std::string kEmpty;
  return kEmpty;
}

void SharedString::Assign(std::string&& text) {
  if (block_ != nullptr && block_->references == 1) {
    block_->text = std::move(text);
    return;
  }
  Release();
  block_ = text.empty() ? nullptr : new Block{std::move(text)};
}

std::string& SharedString::Mutable() {
  if (block_ == nullptr) {
    block_ = new Block;
  } else if (block_->references > 1) {
    --block_->references;
    block_ = new Block{block_->text};
  }
  return block_->text;
}

std::ostream& operator<<(std::ostream& out, const SharedString& text) { return out << text.text(); }

}  // namespace vendrel::interp
