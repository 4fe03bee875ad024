#include "text/fields.h"

#include <algorithm>
#include <cstring>

void Fields::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  const std::size_t capacity =
      capacity_ == 0 ? bytes : std::max(bytes, 2 * capacity_);
  // Every field starts within the capacity, so that kReadableBytes from any
  // field's start lie in the buffer.
  std::unique_ptr<char[]> text(new char[capacity + kReadableBytes]);
  if (size_ != 0) std::memcpy(text.get(), text_.get(), size_);
  text_.swap(text);
  capacity_ = capacity;
}

void Fields::Take(const char* text, std::size_t bytes) {
  Reserve(bytes + 1);
  std::memcpy(text_.get(), text, bytes);
  for (const Span& span : spans_) text_[span.start + span.length] = '\0';
  size_ = bytes + 1;
}

void Fields::Extend(const char* text, std::size_t length) {
  // The last field's zero byte ends the buffer: it moves after the new bytes.
  Reserve(size_ + length);
  std::memcpy(text_.get() + size_ - 1, text, length);
  size_ += length;
  text_[size_ - 1] = '\0';
  spans_.back().length += static_cast<std::uint32_t>(length);
}

void Fields::Replace(std::size_t i, const char* text) {
  const std::size_t start = size_;
  const std::size_t length = std::strlen(text);
  Reserve(size_ + length + 1);
  std::memcpy(text_.get() + size_, text, length + 1);
  size_ += length + 1;
  spans_[first_ + i] = {static_cast<std::uint32_t>(start),
                        static_cast<std::uint32_t>(length)};
}
