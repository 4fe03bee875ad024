#include "io/line_reader.h"

#include <cerrno>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

// The bytes of |start| up to and including the first line feed among the
// |available| bytes there (all of them when there is none); sets |*has_nul|
// when a zero byte lies among those bytes. One pass for both, sixteen bytes
// at a time where the machine has the instructions for it: the bytes past
// |available|, up to 15 of them, may be read (see kChunkSlack).
std::size_t LineLength(const char* start, std::size_t available,
                       bool* has_nul) {
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i feeds = _mm_set1_epi8('\n');
  const __m128i zeros = _mm_setzero_si128();
  for (std::size_t at = 0; at < available; at += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
    unsigned feed =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feeds)));
    unsigned nul =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zeros)));
    if (available - at < 16) {
      const unsigned within = (1u << (available - at)) - 1;
      feed &= within;
      nul &= within;
    }
    if (feed != 0) {
      // The feed's bit and every bit below it.
      const unsigned through_feed = feed ^ (feed - 1);
      if ((nul & through_feed) != 0) *has_nul = true;
#if defined(__GNUC__)
      const std::size_t offset = static_cast<std::size_t>(__builtin_ctz(feed));
#else
      std::size_t offset = 0;
      for (; (feed & 1) == 0; feed >>= 1) ++offset;
#endif
      return at + offset + 1;
    }
    if (nul != 0) *has_nul = true;
  }
  return available;
#else
  const char* const feed =
      static_cast<const char*>(std::memchr(start, '\n', available));
  const std::size_t count =
      feed != nullptr ? static_cast<std::size_t>(feed - start) + 1 : available;
  if (std::memchr(start, '\0', count) != nullptr) *has_nul = true;
  return count;
#endif
}

}  // namespace

bool LineReader::Fill(std::string* err) {
  begin_ = 0;
  end_ = 0;
  errno = 0;
  const std::int64_t got = file_.ReadSome(chunk_.get(), kChunkBytes);
  if (got < 0) {
    *err = std::string("cannot read: ") +
           (errno != 0 ? std::strerror(errno) : "unknown error");
    return false;
  }
  // A pipe gives what it holds, so that each line is handed out as soon as
  // it has come; only a read of nothing is the end.
  end_ = static_cast<std::size_t>(got);
  if (got == 0) at_end_ = true;
  // A file of UTF-16 text starts with its byte-order mark.
  if (!filled_) {
    filled_ = true;
    utf16_ = got >= 2 && (std::memcmp(chunk_.get(), "\xFF\xFE", 2) == 0 ||
                          std::memcmp(chunk_.get(), "\xFE\xFF", 2) == 0);
  }
  return true;
}

LineReader::Status LineReader::Next(String* line, std::string* err) {
  bool joined = false;
  bool has_nul = false;
  bool too_long = false;
  std::size_t length = 0;
  for (;;) {
    if (begin_ == end_) {
      if (!at_end_ && !Fill(err)) return Status::kFailed;
      if (begin_ == end_) {
        // The file ends: with the last line, if it has no line feed.
        if (!joined) return Status::kEnd;
        break;
      }
    }
    const char* const start = chunk_.get() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t count = LineLength(start, available, &has_nul);
    const bool feed = start[count - 1] == '\n';
    begin_ += count;
    length += count;
    if (length > max_line_bytes_) too_long = true;
    if (!joined && feed && !has_nul && !too_long) {
      line->Assign(start, static_cast<std::uint32_t>(count));
      length_ = count;
      ++line_number_;
      return Status::kText;
    }
    if (!joined) {
      long_line_.clear();
      joined = true;
    }
    // A line that will be refused is not kept.
    if (!has_nul && !too_long) long_line_.append(start, count);
    if (feed) break;
  }
  ++line_number_;
  if (has_nul) {
    *err = line_number_ == 1 && utf16_
               ? "line is UTF-16 text; save the file as UTF-8 text"
               : "line holds a NUL byte; is this a text file?";
    return Status::kUnreadable;
  }
  if (too_long) {
    *err = "line is longer than " + std::to_string(max_line_bytes_ >> 20) +
           " MiB; is this a text file?";
    return Status::kUnreadable;
  }
  line->Assign(long_line_.data(),
               static_cast<std::uint32_t>(long_line_.size()));
  length_ = long_line_.size();
  return Status::kText;
}
