// The fields of one line of text: their texts one after another in one
// buffer, each ended by a zero byte, and where each starts and how long it
// is. A line of a million short fields costs its bytes and eight more a
// field, not a text object and a heap block each; the buffers of one line
// serve the next.
#ifndef ZONE2LAS_TEXT_FIELDS_H_
#define ZONE2LAS_TEXT_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

class Fields {
 public:
  std::size_t size() const { return spans_.size() - first_; }
  bool empty() const { return size() == 0; }
  // Bytes that can be read from the start of any field, whatever its
  // length: a short field is copied in one move of this many bytes.
  static constexpr std::size_t kReadableBytes = 16;
  // Copies the |length| bytes at |from|, a field's start or any text with
  // kReadableBytes readable, to |to|: a text of at most kReadableBytes in
  // one move of that many, so |to| has room for them.
  static void CopyText(char* to, const char* from, std::size_t length) {
    if (length <= kReadableBytes)
      std::memcpy(to, from, kReadableBytes);
    else
      std::memcpy(to, from, length);
  }

  // Field |i|'s text, zero-terminated; it holds no zero byte.
  const char* operator[](std::size_t i) const {
    return text_.get() + spans_[first_ + i].start;
  }
  std::size_t Length(std::size_t i) const { return spans_[first_ + i].length; }

  // No fields; the buffers are kept for the next line.
  void Clear() {
    size_ = 0;
    spans_.clear();
    first_ = 0;
  }
  // A new last field of the |length| bytes at |text| (none of them zero).
  void Add(const char* text, std::size_t length) {
    if (length + 1 > capacity_ - size_) Reserve(size_ + length + 1);
    spans_.emplace_back(size_, length);
    std::memcpy(text_.get() + size_, text, length);
    size_ += length;
    text_[size_++] = '\0';
  }
  // Fields that lie in one text, as a splitter finds them, with no fields
  // before: Mark notes a field of |length| bytes at |start| bytes into the
  // text, and Take then copies the first |bytes| bytes of |text|, which
  // hold every field marked, at once, and ends each field with a zero byte
  // in the copy (over the separator after it).
  void Mark(std::size_t start, std::size_t length) {
    spans_.emplace_back(start, length);
  }
  void Take(const char* text, std::size_t bytes);
  // |length| more bytes at the end of the last field added.
  void Extend(const char* text, std::size_t length);
  // Field |i| becomes a copy of |text| (which lies outside the fields), or
  // the text of field |other|.
  void Replace(std::size_t i, const char* text);
  void Share(std::size_t i, std::size_t other) {
    spans_[first_ + i] = spans_[first_ + other];
  }
  // Field |i|'s bytes, to be changed in place; SetLength ends the text early.
  char* Mutable(std::size_t i) {
    return text_.get() + spans_[first_ + i].start;
  }
  void SetLength(std::size_t i, std::size_t length) {
    Span& span = spans_[first_ + i];
    span.length = static_cast<std::uint32_t>(length);
    text_[span.start + length] = '\0';
  }

  // Keeps the first |count| fields (no more than there are).
  void Truncate(std::size_t count) { spans_.resize(first_ + count); }
  // Leaves out the first |count| fields (no more than there are): they are
  // passed over, not moved.
  void DropFront(std::size_t count) { first_ += count; }
  // A new order of the fields, chosen one by one: Choose appends the old
  // field |i| (a field may be chosen twice, or not at all); Chosen makes the
  // chosen fields the fields.
  void Choose(std::size_t i) { chosen_.push_back(spans_[first_ + i]); }
  void Chosen() {
    spans_.swap(chosen_);
    chosen_.clear();
    first_ = 0;
  }

  // Room for fields of |bytes| bytes in all, zero bytes included: exactly
  // that for the first fields, at least twice the room before when it grows.
  void Reserve(std::size_t bytes);

  void Swap(Fields& other) {
    text_.swap(other.text_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    spans_.swap(other.spans_);
    std::swap(first_, other.first_);
    chosen_.swap(other.chosen_);
  }

 private:
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // Where each field starts in the buffer, and its length. Made where it is
  // kept: a span made aside, as two halves, and then copied whole would be
  // read back before its halves could be, a stall of every field.
  struct Span {
    Span() = default;
    Span(std::size_t start, std::size_t length)
        : start(static_cast<std::uint32_t>(start)),
          length(static_cast<std::uint32_t>(length)) {}
    std::uint32_t start = 0;
    std::uint32_t length = 0;
  };
  std::vector<Span> spans_;
  // The spans before this one are fields left out by DropFront.
  std::size_t first_ = 0;
  // The fields chosen so far for a new order; its buffer serves every line.
  std::vector<Span> chosen_;
};

#endif  // ZONE2LAS_TEXT_FIELDS_H_
