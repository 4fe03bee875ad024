#include "convert/line_end.h"

#include <cstdint>
#include <cstring>

const char kMixedLineEndsReason[] =
    "a carriage return (\\r) stands before the end of the line: the table "
    "mixes line ends, and records would run together; save it with LF or "
    "CRLF line ends";

std::size_t LineContentLength(const char* line, std::size_t length) {
  if (length > 0 && line[length - 1] == '\n') --length;
  while (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

bool CheckLineEnd(const char* line, std::size_t length, std::string* err) {
  const std::size_t content = LineContentLength(line, length);
  // Eight bytes at a time, the last eight read again where the length is
  // no multiple of eight: a word with a carriage return has a zero byte
  // once XORed with carriage returns, which the test below flags (it never
  // flags a word without one). No branch on the bytes: lines are short.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t flagged = 0;
  const auto test = [&flagged, line](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, line + at, sizeof word);
    word ^= kOnes * '\r';
    flagged |= (word - kOnes) & ~word & kHighBits;
  };
  if (content >= 8) {
    std::size_t at = 0;
    for (; at + 8 <= content; at += 8) test(at);
    if (at != content) test(content - 8);
  } else {
    for (std::size_t at = 0; at < content; ++at)
      flagged |= line[at] == '\r' ? 1 : 0;
  }
  if (flagged == 0) return true;
  *err = kMixedLineEndsReason;
  return false;
}
