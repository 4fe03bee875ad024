#include "convert/row_batch.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

void RowBatch::SetRowEnd(std::initializer_list<Part> parts) {
  part_count_ = 0;
  row_end_length_ = 0;
  row_end_assembled_ = true;
  row_end_text_ = row_end_;
  for (const Part& part : parts) {
    const char* const text = part.text;
    const std::size_t length = part.length;
    parts_[part_count_] = text;
    part_lengths_[part_count_++] = length;
    if (row_end_assembled_ && length <= kRowEndBytes - row_end_length_) {
      std::memcpy(row_end_ + row_end_length_, text, length);
      row_end_length_ += length;
    } else {
      row_end_assembled_ = false;
    }
  }
}

void RowBatch::SetKeptRowEnd(const char* text, std::size_t length) {
  parts_[0] = text != nullptr ? text : "";
  part_lengths_[0] = text != nullptr ? length : 0;
  part_count_ = 1;
  row_end_length_ = part_lengths_[0];
  row_end_assembled_ = row_end_length_ <= kRowEndBytes;
  row_end_text_ = parts_[0];
}

namespace {

// The most rows in a metre that are copied a metre at a time.
constexpr std::size_t kMostMetreRows = 1000;

// The number of rows of |step| in a metre when a whole number of them makes
// one (0.5, 0.25, 0.1, 0.01 ...), 0 otherwise. A guess only: the metres
// are copied only as far as their rows are found to print as the metre
// pattern says (see MetreCopy).
std::size_t RowsPerMetre(double step) {
  const double rows = std::round(1.0 / step);
  if (!(rows >= 2.0 && rows <= static_cast<double>(kMostMetreRows))) return 0;
  if (std::fabs(rows * step - 1.0) > 1e-9) return 0;
  return static_cast<std::size_t>(rows);
}

// The double of |bits|.
double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t BitsOf(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// What adding |step| (positive) does to the bits of every positive depth
// with the biased exponent |exponent| whose sum keeps that exponent: the
// depths there are the multiples of one unit, 2^(exponent - 1075), so the
// sum rounds to the depth plus the step rounded to a whole number of units,
// the same number for every such depth. Returns it; 0 when the step lies
// exactly halfway between two numbers of units (the sum then rounds to an
// even number of units, which depends on the depth) or is too large or too
// small to tell.
std::uint64_t UnitsPerStep(double step, unsigned exponent) {
  const std::uint64_t bits = BitsOf(step);
  const auto step_exponent = static_cast<unsigned>(bits >> 52) & 0x7FF;
  if (step_exponent == 0 || step_exponent >= exponent) return 0;
  const unsigned below = exponent - step_exponent;
  if (below >= 64) return 0;
  const std::uint64_t mantissa =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const std::uint64_t rest = mantissa & ((std::uint64_t{1} << below) - 1);
  const std::uint64_t half = std::uint64_t{1} << (below - 1);
  if (rest == half) return 0;
  return (mantissa >> below) + (rest > half ? 1 : 0);
}

// A metre of rows, kept to be copied into the metres below it. With a step
// that divides the metre into a few rows, each row of the next metre would
// print one metre deeper than the row above it: the same decimals and row
// end, whole metres one more. The depths are sums of repeated additions:
// while they keep their exponent, each addition adds the same number of
// units (see UnitsPerStep), so row i of metre j lies exactly at the first
// row's bits plus (j * rows + i) times that number. It drifts from the
// metre pattern by as many units each metre, in one direction: a row that
// prints as the pattern says in metre J and in metre 0 does so in every
// metre between, since the depths that print so make an unbroken range.
// So the metres are copied up to the last metre J whose rows all print as
// the pattern says, found by trying the metre that the last depth allows
// and the one after it, then by halving; a copy is one large move, then the
// first eight bytes of each row (the whole metres and what follows them)
// stored anew.
class MetreCopy {
 public:
  // Ready for metres of |rows| rows; the buffers of the metres before are
  // kept.
  void Reset(std::size_t rows) {
    rows_.resize(rows);
    heads_.resize(rows);
  }

  // Keeps the rows written at |start|, up to |end|, one for each kept row,
  // from |depth| by |step|, each with |row_end_length| bytes after its depth,
  // when they can be copied: every one printed by |formatter| in its run,
  // positive, with the whole metres of the first row or one more, and all of
  // one length, their whole metres eight digits at most. False otherwise.
  bool Keep(const char* start, const char* end, double depth, double step,
            std::size_t row_end_length, const DepthFormatter& formatter) {
    first_bits_ = BitsOf(depth);
    units_ = UnitsPerStep(step, static_cast<unsigned>(first_bits_ >> 52));
    if (units_ == 0) return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      std::uint32_t whole;
      std::uint32_t millionths;
      if (!formatter.SplitInRun(depth, &whole, &millionths)) return false;
      if (i == 0) whole_ = whole;
      // Unsigned: whole metres above the first row's fail too.
      if (whole - whole_ > 1) return false;
      rows_[i].millionths = millionths;
      rows_[i].next_metre = whole - whole_;
      // Rows in the next metre follow those in the first one.
      if (rows_[i].next_metre == 0 && i > 0 && rows_[i - 1].next_metre != 0)
        return false;
      depth = depth + step;
    }
    // The first row is at least nine bytes long.
    const char* const point =
        static_cast<const char*>(std::memchr(start, '.', kHeadBytes + 1));
    if (point == nullptr || *start == '-') return false;
    whole_length_ = static_cast<std::size_t>(point - start);
    row_length_ = whole_length_ + 7 + row_end_length;
    const auto bytes = static_cast<std::size_t>(end - start);
    // A row of the next metre's whole metres, a digit longer, would show.
    if (whole_length_ > kHeadBytes || bytes != rows_.size() * row_length_)
      return false;
    text_.assign(start, bytes);
    whole_limit_ = 1;
    for (std::size_t i = 0; i < whole_length_; ++i) whole_limit_ *= 10;
    first_next_ = rows_.size();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      heads_[i] = HeadPastDigits(start + i * row_length_, whole_length_);
      if (rows_[i].next_metre != 0 && first_next_ == rows_.size())
        first_next_ = i;
    }
    return true;
  }

  // Copies the kept metre into |out| for the metres below it that print as
  // its rows one metre deeper each, the last of them at or above
  // |last_scaled| (depth * 1000). |step| is the step; |formatter| the one
  // that printed the kept rows. Returns the depth of the first row not
  // copied, or |depth| (the first row below the kept metre) when none is,
  // and sets |last| to the depth of the last row copied.
  double Copy(double depth, double step, double last_scaled,
              const DepthFormatter& formatter, BlockWriter& out, double& last) {
    const std::uint64_t rows = rows_.size();
    // Metres past the exponent's range of units, past the last depth or
    // whose whole metres take a digit more are not tried.
    const std::uint64_t in_exponent =
        (std::uint64_t{1} << 52) / (rows * units_);
    const double metres_left =
        last_scaled / 1000.0 - FromBits(first_bits_) + 1.0;
    if (!(metres_left >= 1.0)) return depth;
    // Whole metres up to whole_ + most + 1 keep their digits.
    if (std::uint64_t{whole_} + 2 >= whole_limit_) return depth;
    std::uint64_t most = whole_limit_ - whole_ - 2;
    if (in_exponent < most) most = in_exponent;
    if (metres_left < static_cast<double>(most))
      most = static_cast<std::uint64_t>(metres_left);
    // The last metre that prints as the pattern says: every metre before it
    // does too.
    // Mostly every metre does whose last row, about a metre less a step
    // below its first, is above the last depth: that metre is tried first,
    // then the one after it.
    std::uint64_t metres = 0;
    std::uint64_t guess = most;
    const double fits = metres_left - 2.0 + step;
    if (fits < static_cast<double>(most))
      guess = fits >= 1.0 ? static_cast<std::uint64_t>(fits) : 0;
    if (guess > 0) {
      if (!PrintsAsKept(guess, last_scaled, formatter)) {
        most = guess - 1;
      } else {
        metres = guess;
        if (guess < most && !PrintsAsKept(guess + 1, last_scaled, formatter))
          most = guess;
      }
    }
    while (metres < most) {
      const std::uint64_t tried = metres + (most - metres + 1) / 2;
      if (PrintsAsKept(tried, last_scaled, formatter))
        metres = tried;
      else
        most = tried - 1;
    }
    const std::size_t bytes = text_.size();
    const auto digits = static_cast<int>(whole_length_);
    // The rows of a metre in its own whole metres, then those in the next:
    // the next metre's whole metres are worked out once for both.
    const std::uint64_t* const heads = heads_.data();
    const std::size_t first_next = first_next_;
    const std::size_t row_length = row_length_;
    std::uint64_t whole_bytes = WholeDigitBytes(whole_ + 1, digits);
    std::uint64_t j = 1;
    for (; j <= metres; ++j) {
      char* const metre = out.Reserve(bytes);
      if (out.Failed()) break;
      std::memcpy(metre, text_.data(), bytes);
      const std::uint64_t next_bytes =
          WholeDigitBytes(static_cast<std::uint32_t>(whole_ + j + 1), digits);
      char* at = metre;
      std::size_t i = 0;
      for (; i < first_next; ++i, at += row_length) {
        const std::uint64_t head = whole_bytes | heads[i];
        std::memcpy(at, &head, kHeadBytes);
      }
      for (; i < rows; ++i, at += row_length) {
        const std::uint64_t head = next_bytes | heads[i];
        std::memcpy(at, &head, kHeadBytes);
      }
      whole_bytes = next_bytes;
      out.Commit(metre + bytes);
    }
    if (j == 1) return depth;
    last = FromBits(RowBits(j - 1, rows - 1));
    return last + step;
  }

 private:
  static constexpr std::size_t kHeadBytes = 8;

  struct Row {
    std::uint32_t millionths;
    // 1 when the row's whole metres are the first row's and one.
    std::uint32_t next_metre;
  };

  // The bits of row |i| of metre |metre| (the kept one is metre 0).
  std::uint64_t RowBits(std::uint64_t metre, std::uint64_t i) const {
    return first_bits_ + (metre * rows_.size() + i) * units_;
  }

  // True when every row of metre |metre| keeps the exponent and prints as
  // its kept row |metre| metres deeper, the last at or above |last_scaled|.
  bool PrintsAsKept(std::uint64_t metre, double last_scaled,
                    const DepthFormatter& formatter) const {
    if (ScaledDepth(FromBits(RowBits(metre, rows_.size() - 1))) > last_scaled)
      return false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      std::uint32_t whole;
      std::uint32_t millionths;
      if (!formatter.SplitInRun(FromBits(RowBits(metre, i)), &whole,
                                &millionths) ||
          millionths != rows_[i].millionths ||
          whole != whole_ + metre + rows_[i].next_metre)
        return false;
    }
    return true;
  }

  std::vector<Row> rows_;
  // Each row's first eight bytes, with its whole metres as zeros.
  std::vector<std::uint64_t> heads_;
  // The first row in the whole metres after the first row's (the number of
  // rows when none is).
  std::size_t first_next_ = 0;
  std::string text_;
  std::size_t row_length_ = 0;
  // The bits of the kept metre's first row, and the units that each step
  // adds to them.
  std::uint64_t first_bits_ = 0;
  std::uint64_t units_ = 0;
  // The whole metres of the kept metre's first row, their number of digits,
  // and the least number with more digits.
  std::uint32_t whole_ = 0;
  std::size_t whole_length_ = 0;
  std::uint32_t whole_limit_ = 0;
};

}  // namespace

double RowBatch::FollowingRows(double depth, double step, double last_scaled) {
  if (!row_end_assembled_) {
    while (!out_.Failed() && ScaledDepth(depth) <= last_scaled) {
      Row(depth);
      depth = depth + step;
    }
    return depth;
  }
  // Three metres of rows or more, a metre of rows well within a block: the
  // metres are copied where they can be. (A thin interval's line asks for
  // no division.)
  if (last_scaled - ScaledDepth(depth) >= 3000.0) {
    const std::size_t period = RowsPerMetre(step);
    if (period != 0 &&
        period * (kRowRoom + row_end_length_) <= BlockWriter::kBlockBytes / 2)
      return MetreRows(depth, step, last_scaled, period);
  }
  return RunOfRows(depth, step, last_scaled);
}

template <bool kAboveLimit>
double RowBatch::RunOfRows(double depth, double step, double last_scaled,
                           std::int64_t limit) {
  char* row = out_.Reserve(kRowRoom + row_end_length_);
  std::size_t written;
  double last = depth;
  depth = RowsInPlace<kAboveLimit>(depth, step, last_scaled, SIZE_MAX, row,
                                   written, last, limit);
  out_.Commit(row);
  if (written != 0) {
    well_.last_row_depth = last;
    last_row_printed_ = false;
  }
  return depth;
}

template <bool kAboveLimit>
double RowBatch::RowsInPlace(double depth, double step, double last_scaled,
                             std::size_t count, char*& row,
                             std::size_t& written, double& last,
                             std::int64_t limit) {
  // The row loop of the program: a depth's text, then the row end copied in
  // whole blocks, with the place of the next row kept in a register.
  const std::size_t row_end_length = row_end_length_;
  const std::size_t row_room = kRowRoom + row_end_length;
  char* at = row;
  char* block_end = out_.Limit();
  double last_depth = last;
  std::size_t rows = 0;
  while (rows < count && ScaledDepth(depth) <= last_scaled) {
    if (static_cast<std::size_t>(block_end - at) < row_room) {
      out_.Commit(at);
      at = out_.Reserve(row_room);
      block_end = out_.Limit();
      if (out_.Failed()) break;
    }
    char* row_end;
    if constexpr (kAboveLimit) {
      std::int64_t printed;
      row_end = at + formatter_.Format(depth, at, &printed);
      if (printed >= limit) break;
    } else {
      row_end = at + formatter_.Format(depth, at);
    }
    for (std::size_t i = 0; i < row_end_length; i += kCopyBlock)
      std::memcpy(row_end + i, row_end_text_ + i, kCopyBlock);
    at = row_end + row_end_length;
    last_depth = depth;
    depth = depth + step;
    ++rows;
  }
  row = at;
  written = rows;
  last = last_depth;
  return depth;
}

double RowBatch::MetreRows(double depth, double step, double last_scaled,
                           std::size_t period) {
  // Its buffers serve one long interval after the other.
  thread_local MetreCopy copy;
  copy.Reset(period);
  const std::size_t metre_room = period * (kRowRoom + row_end_length_);
  bool wrote = false;
  double last = depth;
  while (!out_.Failed()) {
    // A metre of rows, one by one, in one piece of the block; then copies
    // of it for the metres below, as far as they hold.
    char* const start = out_.Reserve(metre_room);
    if (out_.Failed()) break;
    char* end = start;
    std::size_t written;
    const double first = depth;
    depth = RowsInPlace(depth, step, last_scaled, period, end, written, last);
    out_.Commit(end);
    wrote = wrote || written != 0;
    if (written < period) break;
    if (copy.Keep(start, end, first, step, row_end_length_, formatter_))
      depth = copy.Copy(depth, step, last_scaled, formatter_, out_, last);
  }
  if (wrote) {
    well_.last_row_depth = last;
    last_row_printed_ = false;
  }
  return depth;
}

double RowBatch::ShortInterval(double depth, double step, double last_scaled,
                               double bottom, bool* wrote) {
  *wrote = false;
  const std::size_t row_end_length = row_end_length_;
  const std::size_t row_room = kRowRoom + row_end_length;
  char* at = out_.Reserve(row_room);
  char* block_end = out_.Limit();
  if (out_.Failed()) return depth;
  if (!last_row_printed_) {
    well_.last_row_millionths = formatter_.Printed(well_.last_row_depth);
    last_row_printed_ = true;
  }
  bool has_row = well_.has_row;
  std::int64_t last_printed = well_.last_row_millionths;
  double last_depth = well_.last_row_depth;
  // |compare|: a row is written only when it prints deeper than the last.
  const auto row = [&](double row_depth, bool compare) {
    if (static_cast<std::size_t>(block_end - at) < row_room) {
      out_.Commit(at);
      at = out_.Reserve(row_room);
      block_end = out_.Limit();
      if (out_.Failed()) return false;
    }
    std::int64_t printed;
    char* const row_end = at + formatter_.Format(row_depth, at, &printed);
    if (compare && has_row && printed <= last_printed) return false;
    for (std::size_t i = 0; i < row_end_length; i += kCopyBlock)
      std::memcpy(row_end + i, row_end_text_ + i, kCopyBlock);
    at = row_end + row_end_length;
    has_row = true;
    last_printed = printed;
    last_depth = row_depth;
    return true;
  };
  while (!*wrote && !out_.Failed() && ScaledDepth(depth) <= last_scaled) {
    *wrote = row(depth, true);
    depth = depth + step;
  }
  if (*wrote) {
    while (!out_.Failed() && ScaledDepth(depth) <= last_scaled) {
      row(depth, false);
      depth = depth + step;
    }
    if (!out_.Failed()) row(EndRowDepth(depth, bottom), true);
  }
  if (!out_.Failed()) out_.Commit(at);
  well_.has_row = has_row;
  well_.last_row_millionths = last_printed;
  well_.last_row_depth = last_depth;
  return depth;
}

void RowBatch::RowsAbove(double depth, double step, double last_scaled,
                         std::int64_t limit) {
  // The first row written is compared with the row before it; the rest
  // follow it (see FollowingRows) and are only held above the limit.
  while (!out_.Failed() && ScaledDepth(depth) <= last_scaled) {
    const Outcome outcome = RowAbove(depth, limit);
    if (outcome == kAtLimit) return;
    depth = depth + step;
    if (outcome == kWritten && row_end_assembled_) break;
  }
  if (out_.Failed() || !row_end_assembled_) return;
  RunOfRows<true>(depth, step, last_scaled, limit);
}

bool RowBatch::Advances(double depth, std::int64_t printed) {
  if (!last_row_printed_) {
    well_.last_row_millionths = formatter_.Printed(well_.last_row_depth);
    last_row_printed_ = true;
  }
  if (well_.has_row && printed <= well_.last_row_millionths) return false;
  well_.has_row = true;
  well_.last_row_depth = depth;
  well_.last_row_millionths = printed;
  return true;
}

// A row whose row end is too long to keep assembled: its pieces are taken
// one after the other.
RowBatch::Outcome RowBatch::LongRowAbove(double depth, std::int64_t limit) {
  char depth_text[kMaxDepthText];
  std::int64_t printed;
  const int depth_length = formatter_.Format(depth, depth_text, &printed);
  if (printed >= limit) return kAtLimit;
  if (!Advances(depth, printed)) return kNotDeeper;
  out_.Append(depth_text, static_cast<std::size_t>(depth_length));
  for (std::size_t i = 0; i < part_count_; ++i)
    out_.Append(parts_[i], part_lengths_[i]);
  return kWritten;
}
