// A one-thread speed prototype of the conversion of a zone table whose
// lines are white-space separated, grouped by well and in depth order
// within each well: every line is taken apart where it was read (no copies
// of its texts), its depths are read as they are checked, and its rows are
// made straight into a 256 KiB block that write(2) sends to the well's file.
//
//   thin_prototype <table>
//
// Default step 0.1. Files go into a private directory in the working
// directory and are renamed into place once every well is written. Anything
// the prototype does not handle (a well that comes back, a line that starts
// above the one before, a data line longer than 64 bytes, odd well names)
// stops the run with a message: it is a measurement, not a converter.
//
// Build: g++ -std=c++17 -O2 -ffp-contract=off -static-pie thin_prototype.cc
// Variants for measurements: -DMAP_TABLE maps the table instead of reading
// it; -DNO_WRITE makes the files but writes nothing into them; -DBLOCK_KIB=1024
// writes each file of the thin table in one call.
#include <immintrin.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "convert/depth_key.h"
#include "convert/las_format.h"
#include "text/number.h"

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;
using u32 = std::uint32_t;

// The converter's lead-in, end-row offset, NULL text, depth keys and digit
// bytes are its own (las_format.h, depth_key.h, number.h).
constexpr double kStep = 0.1;

// The output block, and the room a row may take besides its row end: the
// longest depth text and the slack of the last 64-byte move.
#ifndef BLOCK_KIB
#define BLOCK_KIB 256
#endif
constexpr std::size_t kBlockBytes = BLOCK_KIB * 1024;
constexpr std::size_t kMaxDepthText = 320;
constexpr std::size_t kCopyBlock = 64;
// The input chunk; lines are taken apart in it. Its slack lets a line be
// loaded 64 bytes at a time, and a field 16 bytes at a time, past the end.
constexpr std::size_t kChunkBytes = 256 * 1024;
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kInputSlack = 128;
// The longest row end kept (a line of kLongestLine bytes gives less).
constexpr std::size_t kRowEndBytes = 8 * kLongestLine;

const char* g_table_name = "";

[[noreturn]] void Fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fprintf(stderr, "thin_prototype: ");
  std::vfprintf(stderr, format, args);
  std::fprintf(stderr, "\n");
  va_end(args);
  std::exit(1);
}

#define ALWAYS_INLINE inline __attribute__((always_inline))
#define ALWAYS_INLINE_LAMBDA __attribute__((always_inline))

// The three decimal digits of each number below 1000, in text byte order.
struct Triples {
  u32 text[1000];
  constexpr Triples() : text() {
    for (u32 i = 0; i < 1000; ++i)
      text[i] = ('0' + i / 100) | (('0' + i / 10 % 10) << 8) |
                (('0' + i % 10) << 16);
  }
};
constexpr Triples kTriples;

// "%f" of a depth, with the printed value in whole millionths. From 4 m to
// 2^24 m the depth is split exactly into whole metres and millionths
// (rounded to nearest, ties to even, as "%f" rounds); the whole metres'
// text is kept while the rows stay within a metre. Every member is inline:
// the converter keeps an instance among its locals, in registers.
class DepthText {
 public:
  // Writes the text at |at| (up to 16 bytes past it may be overwritten);
  // returns its length.
  ALWAYS_INLINE int Format(double depth, char* at, i64* printed) {
    u64 bits;
    std::memcpy(&bits, &depth, sizeof bits);
    const unsigned exponent = static_cast<unsigned>(bits >> 52);
    if (__builtin_expect(exponent != exponent_, 0) && !SetExponent(exponent))
      return Slowly(depth, at, printed);
    const u64 mantissa = (bits & ((u64{1} << 52) - 1)) | (u64{1} << 52);
    u32 whole = static_cast<u32>(mantissa >> shift_);
    const u64 scaled = (mantissa & fraction_mask_) * 15625;
    u32 millionths = static_cast<u32>(
        (scaled + half_less_one_ + ((scaled >> scaled_shift_) & 1)) >>
        scaled_shift_);
    if (__builtin_expect(millionths == 1000000, 0)) {
      millionths = 0;
      ++whole;
    }
    if (__builtin_expect(whole != whole_, 0)) SetWhole(whole);
    *printed = static_cast<i64>(whole) * 1000000 + millionths;
    std::memcpy(at, &whole_bytes_, 8);
    const u32 high = millionths / 1000;
    const u32 low = millionths - high * 1000;
    const u64 decimals = '.' | (u64{kTriples.text[high]} << 8) |
                         (u64{kTriples.text[low]} << 32);
    std::memcpy(at + whole_length_, &decimals, 8);
    return whole_length_ + 7;
  }

 private:
  ALWAYS_INLINE bool SetExponent(unsigned exponent) {
    // Positive depths from 4 m (biased exponent 1025) below 2^24 m.
    if (exponent < 1025 || exponent > 1046) return false;
    exponent_ = exponent;
    shift_ = 1075 - exponent;
    scaled_shift_ = shift_ - 6;
    fraction_mask_ = (u64{1} << shift_) - 1;
    half_less_one_ = (u64{1} << (scaled_shift_ - 1)) - 1;
    return true;
  }

  ALWAYS_INLINE void SetWhole(u32 whole) {
    whole_ = whole;
    int digits = 1;
    for (u32 bound = 10; digits < 8 && whole >= bound; bound *= 10) ++digits;
    whole_length_ = digits;
    whole_bytes_ = WholeDigitBytes(whole, digits);
  }

  __attribute__((noinline)) static int Slowly(double depth, char* at,
                                              i64* printed) {
    const std::to_chars_result result = std::to_chars(
        at, at + kMaxDepthText, depth, std::chars_format::fixed, 6);
    const int length = static_cast<int>(result.ptr - at);
    u64 value = 0;
    for (int i = at[0] == '-' ? 1 : 0; i < length; ++i)
      if (at[i] >= '0' && at[i] <= '9') value = value * 10 + (at[i] - '0');
    *printed = at[0] == '-' ? -static_cast<i64>(value) : static_cast<i64>(value);
    return length;
  }

  unsigned exponent_ = ~0u;
  unsigned shift_ = 0;
  unsigned scaled_shift_ = 0;
  u64 fraction_mask_ = 0;
  u64 half_less_one_ = 0;
  u32 whole_ = ~u32{0};
  u64 whole_bytes_ = 0;
  int whole_length_ = 0;
};

// The scales of a fraction of 1 to 19 digits, by repeated division as the
// depth reader makes them.
struct FractionScales {
  double scale[20];
  FractionScales() {
    scale[0] = 1.0;
    for (int i = 1; i < 20; ++i) scale[i] = scale[i - 1] / 10.0;
  }
};
const FractionScales kScales;

// Reads the depth at [text, end): an optional sign, digits with at most one
// point, one digit at least; the same double as the converter's own reader
// (each part gathered exactly while it has at most 15 digits, then one
// product and one sum). False for any other text.
inline bool ReadDepth(const char* text, const char* end, double* value) {
  const char* c = text;
  const bool negative = c < end && *c == '-';
  if (c < end && (*c == '-' || *c == '+')) ++c;
  const char* const first = c;
  u64 whole = 0;
  for (; c < end && *c != '.'; ++c) {
    const unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'};
    if (digit > 9) return false;
    whole = whole * 10 + digit;
  }
  const long whole_digits = c - first;
  u64 fraction = 0;
  long fraction_digits = 0;
  if (c < end) {
    const char* const point = c;
    for (++c; c < end; ++c) {
      const unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'};
      if (digit > 9) return false;
      fraction = fraction * 10 + digit;
    }
    fraction_digits = c - point - 1;
  }
  if (whole_digits + fraction_digits == 0) return false;
  // Beyond 15 digits the gathered parts would round as doubles.
  if (whole_digits > 15 || fraction_digits > 15) return false;
  double result = static_cast<double>(whole);
  if (fraction != 0)
    result = result + static_cast<double>(fraction) * kScales.scale[fraction_digits];
  *value = negative ? -result : result;
  return true;
}

// The whole number in the |count| decimal digits (1 to 8) in the lowest
// bytes of |word| (the first digit lowest); false when one is no digit.
ALWAYS_INLINE bool EightDigits(u64 word, int count, u64* value) {
  // The digits to the top, '0's below them.
  const int empty = 8 * (8 - count);
  u64 v = (word << empty) |
          (empty != 0 ? u64{0x3030303030303030} >> (64 - empty) : 0);
  if ((((v & 0xF0F0F0F0F0F0F0F0) |
        (((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) !=
       0x3333333333333333))
    return false;
  v = ((v & 0x0F0F0F0F0F0F0F0F) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  *value = ((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
  return true;
}

// ReadDepth for a depth of at most 8 bytes without a sign, read from one
// word: the point found in it, the digits on each side of it gathered at
// once. Anything else goes to ReadDepth.
ALWAYS_INLINE bool ReadShortDepth(const char* text, std::size_t length,
                                  double* value) {
  if (__builtin_expect(length - 1 >= 8, 0))
    return ReadDepth(text, text + length, value);
  u64 word;
  std::memcpy(&word, text, 8);
  const u64 x = word ^ 0x2E2E2E2E2E2E2E2E;
  const u64 points = (x - 0x0101010101010101) & ~x & 0x8080808080808080;
  int point = points != 0 ? __builtin_ctzll(points) / 8 : 8;
  if (point > static_cast<int>(length)) point = static_cast<int>(length);
  const int fraction_digits =
      point < static_cast<int>(length) ? static_cast<int>(length) - point - 1
                                       : 0;
  u64 whole = 0;
  u64 fraction = 0;
  if ((point == 0 && fraction_digits == 0) ||
      (point != 0 && !EightDigits(word, point, &whole)) ||
      (fraction_digits != 0 &&
       !EightDigits(word >> (8 * (point + 1)), fraction_digits, &fraction)))
    return ReadDepth(text, text + length, value);
  double result = static_cast<double>(whole);
  if (fraction != 0)
    result = result +
             static_cast<double>(fraction) * kScales.scale[fraction_digits];
  *value = result;
  return true;
}

// ceil(depth * 1000) for a depth whose key is known to fit.
ALWAYS_INLINE std::int32_t KeyOf(double depth) {
  const double scaled = depth * 1000.0;
  const auto whole = static_cast<std::int32_t>(scaled);
  // Without a branch: which way it goes depends on the depth.
  return whole + static_cast<std::int32_t>(scaled > static_cast<double>(whole));
}

// Separator and line-feed masks of the 64 bytes from |p|: bit i for p[i].
inline void LineMasks(const char* p, u64* separators, u64* line_feeds) {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i feed = _mm_set1_epi8('\n');
  const __m128i ret = _mm_set1_epi8('\r');
  u64 s = 0;
  u64 n = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i is_feed = _mm_cmpeq_epi8(v, feed);
    const __m128i is_sep = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, tab)),
        _mm_or_si128(is_feed, _mm_cmpeq_epi8(v, ret)));
    s |= static_cast<u64>(static_cast<u32>(_mm_movemask_epi8(is_sep)))
         << (16 * k);
    n |= static_cast<u64>(static_cast<u32>(_mm_movemask_epi8(is_feed)))
         << (16 * k);
  }
  *separators = s;
  *line_feeds = n;
}

// The set bits of |bits|, without the instruction that x86-64's baseline
// lacks.
ALWAYS_INLINE std::size_t BitCount(u64 bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555);
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((bits * 0x0101010101010101) >> 56);
}

inline bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A 16-byte move for a short text, a memcpy for a longer one; the 16 bytes
// from |from| may be read, and those from |to| written.
ALWAYS_INLINE void MoveShort(char* to, const char* from, std::size_t length) {
  if (length <= 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  else
    std::memcpy(to, from, length);
}

// The row end after the depth, copied in 64-byte moves (source and target
// have the slack).
ALWAYS_INLINE void CopyRowEnd(char* to, const char* from, std::size_t length) {
  // A row end is never empty: its first block is copied untested.
  std::size_t i = 0;
  do {
    std::memcpy(to + i, from + i, kCopyBlock);
    i += kCopyBlock;
  } while (i < length);
}

void WriteAll(int fd, const char* data, std::size_t length) {
#ifdef NO_WRITE
  if (fd != 2) return;  // a measurement of everything but the writes
#endif
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("write: %s", std::strerror(errno));
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

void WriteAllAt(int fd, const char* data, std::size_t length, off_t at) {
#ifdef NO_WRITE
  return;
#endif
  while (length > 0) {
    const ssize_t written = ::pwrite(fd, data, length, at);
    if (written < 0) {
      if (errno == EINTR) continue;
      Fail("pwrite: %s", std::strerror(errno));
    }
    data += written;
    at += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Everything of the run: the input chunk, the output block, the files. The
// per-line work is in Run, whose hot state (the place in the block, the
// well's last row, the depth text's run) lives in its locals, so that the
// rows' stores cannot be taken to change it.
class Converter {
 public:
  Converter(int table_fd, int partial_fd)
      : table_fd_(table_fd), partial_fd_(partial_fd) {
    input_.resize(kFrontSlack + kChunkBytes + kLongestLine + kInputSlack);
    block_ = static_cast<char*>(std::aligned_alloc(4096, kBlockBytes));
    if (block_ == nullptr) Fail("out of memory");
  }

  void Run();
  void Publish();

 private:
  static constexpr std::size_t kFrontSlack = 16;

  void Header(const char* line, std::size_t length);
  // The next lines of the table, whole: [*begin, *end), with the slack
  // that lets a line be loaded 64 bytes at a time. False at the end.
  __attribute__((noinline)) bool NextChunk(const char** begin,
                                           const char** end);
  __attribute__((noinline)) char* Flush(char* at);
  __attribute__((noinline)) char* StartWell(char* at, const char* name,
                                            std::size_t length);
  __attribute__((noinline)) char* FinishWell(char* at, double first_depth,
                                             double stop);
  __attribute__((noinline)) void Note(const char* top, std::size_t top_length,
                                      const char* bottom,
                                      std::size_t bottom_length);
  __attribute__((noinline, noreturn)) void LineFault(const char* what) {
    Fail("line %ld: %s", line_number_, what);
  }

  int table_fd_;
  int partial_fd_;
  std::vector<char> input_;
  std::size_t held_ = 0;  // bytes of an unfinished line, moved to the front
  const char* held_from_ = nullptr;
  bool at_end_ = false;
  const char* mapped_ = nullptr;  // the table, when mapped
  std::size_t mapped_size_ = 0;
  long line_number_ = 0;

  // The table's attribute columns and the texts made from them.
  std::size_t attributes_ = 0;
  std::string curves_;       // the curve lines of the header
  std::string lead_in_end_;  // "    0   " and the null row tail
  std::string null_tail_;    // "0   ", the null cells and the line feed

  char* block_ = nullptr;

  // The current well's file.
  char well_name_[32] = {};  // its name while it fits, for a 16-byte compare
  std::string well_;
  int well_fd_ = -1;
  i64 flushed_ = 0;  // bytes of the file already written
  std::size_t strt_in_block_ = 0;
  // The latest line's interval row end (64 bytes of slack), and the gap
  // rows' row end.
  alignas(64) char interval_end_[kRowEndBytes + kCopyBlock];
  alignas(64) char gap_end_[kRowEndBytes + kCopyBlock];

  std::unordered_set<std::string> seen_;
  std::vector<std::string> files_;
};

bool Converter::NextChunk(const char** begin, const char** end) {
  char* const buffer = input_.data() + kFrontSlack;
#ifdef MAP_TABLE
  // The table mapped once, with a zero page past it for the loads of its
  // last lines; read only when it does not end with a line feed.
  if (mapped_ == nullptr && !at_end_) {
    at_end_ = true;
    struct stat st;
    if (::fstat(table_fd_, &st) == 0 && st.st_size > 0) {
      const std::size_t size = static_cast<std::size_t>(st.st_size);
      const std::size_t page = 4096;
      const std::size_t span = (size + page - 1) / page * page + page;
      void* area = ::mmap(nullptr, span, PROT_READ,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (area == MAP_FAILED) Fail("mmap: %s", std::strerror(errno));
      if (::mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
                 table_fd_, 0) == MAP_FAILED)
        Fail("mmap: %s", std::strerror(errno));
      mapped_ = static_cast<const char*>(area);
      mapped_size_ = size;
      if (mapped_[size - 1] != '\n') Fail("the table must end with a line feed");
      *begin = mapped_;
      *end = mapped_ + size;
      return true;
    }
  }
  if (mapped_ != nullptr || at_end_) return false;
#endif
  for (;;) {
    if (at_end_) return false;
    // The unfinished line of the chunk before goes to the front.
    if (held_ != 0 && held_from_ != buffer)
      std::memmove(buffer, held_from_, held_);
    const ssize_t got = ::read(table_fd_, buffer + held_, kChunkBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("read: %s", std::strerror(errno));
    }
    std::size_t size = held_ + static_cast<std::size_t>(got);
    if (got == 0) {
      at_end_ = true;
      if (size == 0) return false;
      if (buffer[size - 1] != '\n') buffer[size++] = '\n';
    }
    // Lines up to the last line feed; the rest waits for the next chunk.
    const char* const last_feed =
        static_cast<const char*>(::memrchr(buffer, '\n', size));
    if (last_feed == nullptr) {
      if (size > kLongestLine) Fail("a line longer than the prototype takes");
      held_ = size;
      held_from_ = buffer;
      continue;
    }
    const char* const stop = last_feed + 1;
    held_ = static_cast<std::size_t>(buffer + size - stop);
    if (held_ > kLongestLine) Fail("a line longer than the prototype takes");
    held_from_ = stop;
    *begin = buffer;
    *end = stop;
    return true;
  }
}

char* Converter::Flush(char* at) {
  if (at != block_) {
    WriteAll(well_fd_, block_, static_cast<std::size_t>(at - block_));
    flushed_ += at - block_;
  }
  return block_;
}

void Converter::Header(const char* line, std::size_t length) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < length) {
    while (i < length && IsSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < length && !IsSeparator(line[i])) ++i;
    if (i > start) names.emplace_back(line + start, i - start);
  }
  if (names.size() < 4) Fail("the header line names fewer than 4 columns");
  attributes_ = names.size() - 4;
  curves_ = "~Curve\nDEPT.M :\nZONELOG. :\nDEFINTERV. :\n";
  for (std::size_t k = 4; k < names.size(); ++k) {
    if (names[k][0] == '~' || names[k][0] == '#' ||
        names[k].find(':') != std::string::npos)
      Fail("column %zu has a name a curve cannot have", k + 1);
    curves_ += names[k] + ". :\n";
  }
  curves_ += "~Ascii\n";
  null_tail_ = "0   ";
  for (std::size_t k = 0; k < attributes_; ++k)
    null_tail_ += std::string(kNullText) + "  ";
  null_tail_ += "\n";
  lead_in_end_ = "    0   " + null_tail_;
  lead_in_end_.reserve(lead_in_end_.size() + kCopyBlock);
  null_tail_.reserve(null_tail_.size() + kCopyBlock);
  if (lead_in_end_.size() + 4 * kLongestLine > kRowEndBytes)
    Fail("too many columns for the prototype");
}

char* Converter::StartWell(char* at, const char* name, std::size_t length) {
  well_.assign(name, length);
  std::memset(well_name_, 0, sizeof well_name_);
  std::memcpy(well_name_, name, length < 16 ? length : 16);
  if (!seen_.insert(well_).second)
    LineFault("its well comes back; the prototype takes grouped wells only");
  for (const char c : well_)
    if (c == '/' || c == '\\' || c == ':' ||
        static_cast<unsigned char>(c) < 32 || (c == '.' && length <= 2))
      LineFault("its well name is not a plain file name");
  const std::string file = well_ + ".las";
  well_fd_ = ::openat(partial_fd_, file.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (well_fd_ < 0)
    Fail("cannot create %s: %s", file.c_str(), std::strerror(errno));
  files_.push_back(file);
  flushed_ = 0;
  // The header goes first into the block; STRT and STOP are set when the
  // well is done, in the block while it is still there.
  static const char kTop[] =
      "~Version\n"
      "VERS.                          2.0 :CWLS LOG ASCII STANDARD - VERSION "
      "2.0\n"
      "WRAP.                          NO  : ONE LINE PER DEPTH STEP\n"
      "~Well\n";
  std::memcpy(at, kTop, sizeof kTop - 1);
  at += sizeof kTop - 1;
  strt_in_block_ = static_cast<std::size_t>(at - block_);
  char text[512];
  const int written = std::snprintf(
      text, sizeof text,
      "STRT.M%20f :\nSTOP.M%20f :\nSTEP.M%20f :\nNULL. %20s :\nWELL. %20s :\n",
      0.0, 0.0, kStep, kNullText, well_.c_str());
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof text)
    LineFault("its well name is too long for the prototype");
  std::memcpy(at, text, static_cast<std::size_t>(written));
  at += written;
  std::memcpy(at, curves_.data(), curves_.size());
  return at + curves_.size();
}

char* Converter::FinishWell(char* at, double first_depth, double stop) {
  char range[64];
  const int length = std::snprintf(range, sizeof range,
                                   "STRT.M%20f :\nSTOP.M%20f :\n", first_depth,
                                   stop);
  if (flushed_ == 0) {
    std::memcpy(block_ + strt_in_block_, range, static_cast<std::size_t>(length));
    at = Flush(at);
  } else {
    const i64 strt_offset = static_cast<i64>(strt_in_block_);
    at = Flush(at);
    WriteAllAt(well_fd_, range, static_cast<std::size_t>(length), strt_offset);
  }
  if (::close(well_fd_) != 0) Fail("close: %s", std::strerror(errno));
  well_fd_ = -1;
  return at;
}

void Converter::Note(const char* top, std::size_t top_length,
                     const char* bottom, std::size_t bottom_length) {
  char note[512];
  const int length = std::snprintf(
      note, sizeof note,
      "zone2las: %s:%ld: note: the interval %.*s to %.*s is too thin to "
      "carry a row of its own\n",
      g_table_name, line_number_, static_cast<int>(top_length), top,
      static_cast<int>(bottom_length), bottom);
  if (length > 0)
    WriteAll(2, note,
             static_cast<std::size_t>(length) < sizeof note
                 ? static_cast<std::size_t>(length)
                 : sizeof note - 1);
}

void Converter::Run() {
  bool header_done = false;

  // The hot state.
  char* at = block_;
  char* const block_end = block_ + kBlockBytes;
  DepthText depth_text;
  bool has_well = false;
  std::size_t well_length = 0;
  long lines = 0;               // the well's lines so far
  double bottom_ = 0.0;         // the well's latest bottom
  double first_depth = 0.0;     // STRT
  double last_depth = 0.0;      // where the closing row goes
  i64 last_millionths = INT64_MIN;  // the last row as printed
  double last_row_depth = 0.0;      // and its depth
  std::size_t end_length = 0;       // the interval row end's
  std::size_t zone_part_length = 0;
  // The header's, set once it is read.
  std::size_t attributes = 0;
  const char* lead_in_end = nullptr;
  std::size_t lead_in_length = 0;
  const char* null_tail = nullptr;
  std::size_t null_tail_length = 0;
  char* const interval_end = interval_end_;
  char* const gap_end = gap_end_;

  // A row of a row end of |length| bytes fits in the block after this.
  // (The block ends kMaxDepthText + kCopyBlock bytes early, so that only
  // the row end's length is added here.)
  char* const block_stop = block_end - kMaxDepthText - kCopyBlock;
  auto room = [&](std::size_t length) ALWAYS_INLINE_LAMBDA {
    if (__builtin_expect(at + length > block_stop, 0)) at = Flush(at);
  };
  // A row compared with the one before it: written only when it prints
  // deeper. True when written.
  auto row = [&](double depth, const char* end,
                 std::size_t length) ALWAYS_INLINE_LAMBDA -> bool {
    room(length);
    i64 printed;
    const int depth_length = depth_text.Format(depth, at, &printed);
    if (printed <= last_millionths) return false;
    last_millionths = printed;
    last_row_depth = depth;
    CopyRowEnd(at + depth_length, end, length);
    at += depth_length + length;
    return true;
  };
  // Lead-in or gap rows from |depth| while depth * 1000 <= |last_scaled|
  // and they print above |limit| millionths; the first written is compared
  // with the row before, the rest follow it.
  auto rows_above = [&](double depth, double last_scaled, i64 limit,
                        const char* end,
                        std::size_t length) ALWAYS_INLINE_LAMBDA {
    i64 printed;
    for (;;) {
      if (!(depth * 1000.0 <= last_scaled)) return;
      room(length);
      const int depth_length = depth_text.Format(depth, at, &printed);
      if (printed >= limit) return;
      const double row_depth = depth;
      depth = depth + kStep;
      if (printed > last_millionths) {
        last_millionths = printed;
        last_row_depth = row_depth;
        CopyRowEnd(at + depth_length, end, length);
        at += depth_length + length;
        break;
      }
    }
    while (depth * 1000.0 <= last_scaled) {
      room(length);
      const int depth_length = depth_text.Format(depth, at, &printed);
      if (printed >= limit) break;
      last_millionths = printed;
      last_row_depth = depth;
      CopyRowEnd(at + depth_length, end, length);
      at += depth_length + length;
      depth = depth + kStep;
    }
  };
  auto finish_well = [&]() ALWAYS_INLINE_LAMBDA {
    // The closing row, with the last line's row end.
    row(last_depth, interval_end, end_length);
    at = FinishWell(at, first_depth, last_row_depth);
  };

  // The latest bottom's text (up to 8 bytes, in a word) and depth.
  std::size_t bottom_text_length = ~std::size_t{0};
  u64 bottom_text_mask = 0;
  u64 bottom_text_word = 0;
  double bottom_value = 0.0;
  std::int32_t bottom_key = 0;  // the well's latest bottom's key

  const char* begin;
  const char* end;
  while (NextChunk(&begin, &end)) {
    const char* const chunk_end = end;
    const char* line = begin;
    if (!header_done) {
      const char* feed =
          static_cast<const char*>(std::memchr(line, '\n', chunk_end - line));
      ++line_number_;
      Header(line, static_cast<std::size_t>(feed - line));
      attributes = attributes_;
      lead_in_end = lead_in_end_.data();
      lead_in_length = lead_in_end_.size();
      null_tail = null_tail_.data();
      null_tail_length = null_tail_.size();
      line = feed + 1;
      header_done = true;
    }
    while (line < chunk_end) {
      ++line_number_;
      u64 separators;
      u64 feeds;
      LineMasks(line, &separators, &feeds);
      if (__builtin_expect(feeds == 0, 0)) {
        // A line past the 64 bytes of the masks: the masks of its 64-byte
        // pieces, joined while they fit in a word, are no use here; the
        // prototype leaves such lines to the converter.
        LineFault("longer than 64 bytes; the prototype takes short lines only");
      }
      // The whole line is in the masks: each field begins after a
      // separator and ends at one, the line feed the last.
      const int feed = __builtin_ctzll(feeds);
      const char* const next = line + feed + 1;
      const u64 in_line = feed == 63 ? ~u64{0} : (u64{2} << feed) - 1;
      const u64 seps = separators & in_line;
      u64 starts = ~seps & ((seps << 1) | 1) & in_line;
      u64 ends = seps & ~((seps << 1) | 1);
      if (starts == 0) {  // a blank line
        line = next;
        continue;
      }
      // The fields are counted once; then well, top, bottom, zone.
      if (__builtin_expect(BitCount(starts) < 4 + attributes, 0))
        LineFault("fewer fields than the header names");
      const char* field[4];
      std::size_t field_length[4];
      for (int i = 0; i < 4; ++i) {
        const int start = __builtin_ctzll(starts);
        field[i] = line + start;
        field_length[i] = static_cast<std::size_t>(__builtin_ctzll(ends) - start);
        starts &= starts - 1;
        ends &= ends - 1;
      }
      // A top written as the line before's bottom is that depth: its text
      // is compared, not read again.
      double top;
      double bottom;
      u64 top_word;
      std::memcpy(&top_word, field[1], 8);
      if (field_length[1] == bottom_text_length &&
          (top_word & bottom_text_mask) == bottom_text_word) {
        top = bottom_value;
      } else if (!ReadShortDepth(field[1], field_length[1], &top)) {
        LineFault("its top depth is not a decimal number");
      }
      if (!ReadShortDepth(field[2], field_length[2], &bottom))
        LineFault("its bottom depth is not a decimal number");
      if (field_length[2] <= 8) {
        bottom_text_length = field_length[2];
        bottom_text_mask = field_length[2] == 8
                               ? ~u64{0}
                               : (u64{1} << (8 * field_length[2])) - 1;
        std::memcpy(&bottom_text_word, field[2], 8);
        bottom_text_word &= bottom_text_mask;
        bottom_value = bottom;
      } else {
        bottom_text_length = ~std::size_t{0};
      }
      const double shallowest =
          (top < bottom ? top : bottom) - kLeadIn - kEndRowOffset;
      const double deepest =
          (top > bottom ? top : bottom) + kStep + kEndRowOffset;
      if (__builtin_expect(!DepthKeyFits(shallowest) || !DepthKeyFits(deepest),
                           0))
        LineFault("its depths lie outside the range the prototype takes");
      const std::int32_t top_key = KeyOf(top);
      const std::int32_t line_bottom_key = KeyOf(bottom);
      if (__builtin_expect(line_bottom_key <= top_key, 0))
        LineFault("its bottom does not lie below its top");

      // The well: the current one while its name is the same bytes.
      bool same_well = has_well && field_length[0] == well_length;
      if (same_well) {
        if (well_length <= 16) {
          const __m128i a =
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(field[0]));
          const __m128i b =
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(well_name_));
          const unsigned equal =
              static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
          same_well = ((~equal) & ((1u << well_length) - 1)) == 0;
        } else {
          same_well = well_.compare(0, well_length, field[0], well_length) == 0;
        }
      }
      if (!same_well) {
        if (has_well) finish_well();
        at = StartWell(at, field[0], field_length[0]);
        has_well = true;
        well_length = field_length[0];
        lines = 0;
        last_millionths = INT64_MIN;
        last_row_depth = 0.0;
        bottom_ = top;
        bottom_key = top_key;
      } else if (__builtin_expect(top_key < bottom_key, 0)) {
        LineFault("it starts above the line before; the prototype takes "
                  "depth-ordered wells only");
      }

      const double previous_bottom = bottom_;
      const std::int32_t previous_bottom_key = bottom_key;
      bottom_ = bottom;
      bottom_key = line_bottom_key;
      ++lines;
      const double below_top_key = static_cast<double>(top_key) - 1.0;
      const double end_row_depth = top - kEndRowOffset;
      if (lines == 1) {
        // Lead-in rows, then the lead-in's end row.
        first_depth = top - kLeadIn;
        char scratch[kMaxDepthText + 16];
        i64 limit;
        depth_text.Format(end_row_depth, scratch, &limit);
        rows_above(first_depth, below_top_key, limit, lead_in_end,
                   lead_in_length);
        row(end_row_depth, lead_in_end, lead_in_length);
      } else if (previous_bottom_key != top_key) {
        // The line before's end row at its bottom, then gap rows of its zone.
        row(previous_bottom, interval_end, end_length);
        std::memcpy(gap_end, interval_end, zone_part_length);
        std::memcpy(gap_end + zone_part_length, null_tail, null_tail_length);
        const std::size_t gap_length = zone_part_length + null_tail_length;
        char scratch[kMaxDepthText + 16];
        i64 limit;
        depth_text.Format(end_row_depth, scratch, &limit);
        rows_above(previous_bottom + kStep, below_top_key, limit, gap_end,
                   gap_length);
        row(end_row_depth, gap_end, gap_length);
      }

      // This line's row end: three spaces, the zone, three spaces, "1", and
      // each value after three spaces, then the line feed; made from the
      // fields where they were read.
      char* out = interval_end;
      std::memcpy(out, "        ", 8);
      MoveShort(out + 3, field[3], field_length[3]);
      out += 3 + field_length[3];
      zone_part_length = 3 + field_length[3] + 3;
      std::memcpy(out, "   1    ", 8);
      out += 7;
      for (std::size_t i = 0; i < attributes; ++i) {
        const int start = __builtin_ctzll(starts);
        const std::size_t length =
            static_cast<std::size_t>(__builtin_ctzll(ends) - start);
        std::memcpy(out, "    ", 4);
        MoveShort(out + 3, line + start, length);
        out += 3 + length;
        starts &= starts - 1;
        ends &= ends - 1;
      }
      *out++ = '\n';
      end_length = static_cast<std::size_t>(out - interval_end);

      // The interval rows: the first compared with the row before, the
      // rest following it, then the interval's end row.
      const double last_sample_scaled =
          static_cast<double>(KeyOf(bottom - kEndRowOffset));
      double sample = top;
      bool has_sample_row = false;
      while (!has_sample_row && sample * 1000.0 <= last_sample_scaled) {
        has_sample_row = row(sample, interval_end, end_length);
        sample = sample + kStep;
      }
      if (__builtin_expect(has_sample_row, 1)) {
        i64 printed;
        while (sample * 1000.0 <= last_sample_scaled) {
          room(end_length);
          const int depth_length = depth_text.Format(sample, at, &printed);
          last_millionths = printed;
          last_row_depth = sample;
          CopyRowEnd(at + depth_length, interval_end, end_length);
          at += depth_length + end_length;
          sample = sample + kStep;
        }
        double end_depth = sample - kEndRowOffset;
        if (KeyOf(end_depth) >= line_bottom_key)
          end_depth = bottom - kEndRowOffset;
        row(end_depth, interval_end, end_length);
      } else {
        Note(field[1], field_length[1], field[2], field_length[2]);
      }
      last_depth = sample > bottom ? bottom : sample;
      line = next;
    }
  }
  if (has_well) finish_well();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: thin_prototype <table>\n");
    return 2;
  }
  g_table_name = argv[1];
  const int table = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (table < 0) Fail("cannot open %s: %s", argv[1], std::strerror(errno));
  const std::string partial = ".thin-prototype-" + std::to_string(::getpid());
  if (::mkdir(partial.c_str(), 0700) != 0)
    Fail("cannot make %s: %s", partial.c_str(), std::strerror(errno));
  const int partial_fd =
      ::open(partial.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (partial_fd < 0) Fail("cannot open %s", partial.c_str());
  {
    static Converter converter(table, partial_fd);
    converter.Run();
    converter.Publish();
  }
  ::close(partial_fd);
  if (::rmdir(partial.c_str()) != 0)
    Fail("cannot remove %s: %s", partial.c_str(), std::strerror(errno));
  return 0;
}

namespace {
void Converter::Publish() {
  for (const std::string& file : files_)
    if (::renameat(partial_fd_, file.c_str(), AT_FDCWD, file.c_str()) != 0)
      Fail("cannot move %s into place: %s", file.c_str(), std::strerror(errno));
}
}  // namespace
