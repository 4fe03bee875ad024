// RowBatch makes the rows of one data line (or the closing row) in place in
// the blocks that go to the well's file, dropping any row that would not
// print deeper than the row before it.
#ifndef ZONE2LAS_CONVERT_ROW_BATCH_H_
#define ZONE2LAS_CONVERT_ROW_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "convert/depth_key.h"
#include "convert/las_format.h"
#include "convert/well_state.h"
#include "io/block_writer.h"
#include "text/number.h"

// The depth of an interval's end row: 0.01 m above |next_sample|, the first
// sample past the interval, or 0.01 m above |bottom| when that sample lies
// beyond it.
inline double EndRowDepth(double next_sample, double bottom) {
  const double end = next_sample - kEndRowOffset;
  return DepthKey(end) >= DepthKey(bottom) ? bottom - kEndRowOffset : end;
}

// The rows that ResampleLine or WriteClosingRow write, in order. They reach
// the file through |out|, whose Flush comes before any other use of the
// file (the depth range, the close). A row that would not print deeper than
// the row before it in the file is dropped, so the depth index strictly
// increases.
class RowBatch {
 public:
  // The text that follows the depth in a run of rows is kept assembled when
  // it fits in this many bytes; a longer one is written piece by piece.
  static constexpr std::size_t kRowEndBytes = 4096;
  // Row ends are copied in blocks of this many bytes, which the compiler
  // turns into a few moves instead of a call; a row end's buffer and the
  // room reserved for a row have these bytes of slack for the last block.
  static constexpr std::size_t kCopyBlock = 64;

  RowBatch(BlockWriter& out, WellState& well)
      : out_(out), well_(well), formatter_(well.formatter) {}
  ~RowBatch() {
    if (!last_row_printed_)
      well_.last_row_millionths = formatter_.Printed(well_.last_row_depth);
  }

  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // A part of a row end: a text (null for the empty text) and its length,
  // measured here when not given.
  struct Part {
    Part(const char* text)  // NOLINT: a text stands for its part
        : text(text != nullptr ? text : ""), length(std::strlen(this->text)) {}
    Part(const char* text, std::size_t length)
        : text(text != nullptr ? text : ""),
          length(text != nullptr ? length : 0) {}
    const char* text;
    std::size_t length;
  };

  // The text that follows the depth in every row from now on: |parts| in
  // order, at most four parts.
  void SetRowEnd(std::initializer_list<Part> parts);
  // The same for a row end of |length| bytes at |text| that stays there
  // while the rows are made, and whose buffer holds kCopyBlock bytes more:
  // the rows copy it from there, as it is not assembled.
  void SetKeptRowEnd(const char* text, std::size_t length);

  // A row: the depth in "%f" notation, then the row end. False when the
  // depth does not print deeper than the last row, and nothing was written.
  bool Row(double depth) { return RowAbove(depth, kNoLimit) == kWritten; }

  // The rows from |depth| by repeated addition of |step| while depth * 1000
  // <= |last_scaled| and they print above |limit| millionths: the lead-in
  // and gap rows. Each is compared with the row before it until one is
  // written; the rest follow that one, as in FollowingRows.
  void RowsAbove(double depth, double step, double last_scaled,
                 std::int64_t limit);

  // Rows that follow a row written at |depth| - |step|: at |depth| and on by
  // repeated addition of |step| while depth * 1000 <= |last_scaled|. With
  // steps of at least 0.001 m each prints deeper than the one before, so they
  // are not compared. Returns the first depth past them.
  double FollowingRows(double depth, double step, double last_scaled);

  // The rows of an interval less than three metres deep, row end kept
  // (SetKeptRowEnd) and short enough to be assembled: from |depth| (its top)
  // by repeated addition of |step| while depth * 1000 <= |last_scaled|,
  // the first written compared with the row before (as Row), the rest
  // following it (as FollowingRows); then, when one was written, the end
  // row at EndRowDepth of the first depth past them and |bottom| (as Row). Sets
  // |*wrote| to whether an interval row was written; returns the first depth
  // past the rows. The whole interval in one loop, the last row's printed depth
  // kept in a register.
  double ShortInterval(double depth, double step, double last_scaled,
                       double bottom, bool* wrote);
  // True when ShortInterval may make the rows of an interval from |depth|
  // to |last_scaled| (see there).
  bool TakesShortInterval(double depth, double last_scaled) const {
    return row_end_assembled_ && last_scaled - ScaledDepth(depth) < 3000.0;
  }

  // True once a write to the file has failed: the well will not be published,
  // so no more of its rows are made, and Row writes nothing.
  bool Stopped() const { return out_.Failed(); }

 private:
  // The room a row needs besides its row end: the longest depth and the
  // slack of the last copied block.
  static constexpr std::size_t kRowRoom =
      static_cast<std::size_t>(kMaxDepthText) + kCopyBlock;

  enum Outcome { kWritten, kNotDeeper, kAtLimit, kStopped };
  static constexpr std::int64_t kNoLimit = INT64_MAX;

  // A row at |depth| unless it prints at or below |limit| millionths, or not
  // deeper than the last row.
  Outcome RowAbove(double depth, std::int64_t limit) {
    if (out_.Failed()) return kStopped;
    if (!row_end_assembled_) return LongRowAbove(depth, limit);
    char* const row = out_.Reserve(kRowRoom + row_end_length_);
    if (out_.Failed()) return kStopped;
    std::int64_t printed;
    const int depth_length = formatter_.Format(depth, row, &printed);
    if (printed >= limit) return kAtLimit;
    if (!Advances(depth, printed)) return kNotDeeper;
    char* const row_end = row + depth_length;
    for (std::size_t i = 0; i < row_end_length_; i += kCopyBlock)
      std::memcpy(row_end + i, row_end_text_ + i, kCopyBlock);
    out_.Commit(row_end + row_end_length_);
    return kWritten;
  }

  // True, and the well's last row updated, when |depth|, printed as
  // |printed| millionths, lies below the last row written.
  bool Advances(double depth, std::int64_t printed);

  Outcome LongRowAbove(double depth, std::int64_t limit);

  // FollowingRows, rows assembled: at most |count| rows from |depth| by
  // |step| while depth * 1000 <= |last_scaled| (and, |kAboveLimit|, while
  // they print above |limit| millionths), in the block from |row| (reserved
  // with room for a row at least). Sets |row| past them, |written| to their
  // number and |last| to the last one's depth (left as it was when there is
  // none); returns the next depth.
  template <bool kAboveLimit = false>
  double RowsInPlace(double depth, double step, double last_scaled,
                     std::size_t count, char*& row, std::size_t& written,
                     double& last, std::int64_t limit = kNoLimit);
  // RowsInPlace in one run from a fresh reservation, the well's last row
  // updated; returns the next depth.
  template <bool kAboveLimit = false>
  double RunOfRows(double depth, double step, double last_scaled,
                   std::int64_t limit = kNoLimit);

  // FollowingRows for a step that divides the metre into |period| rows:
  // metres of rows copied whole (see row_batch.cc).
  double MetreRows(double depth, double step, double last_scaled,
                   std::size_t period);

  BlockWriter& out_;
  WellState& well_;
  // The well's.
  DepthFormatter& formatter_;
  // False while the well's last row has been written without its printed
  // depth being taken.
  bool last_row_printed_ = true;
  // The parts of the row end and their lengths.
  const char* parts_[4] = {};
  std::size_t part_lengths_[4] = {};
  std::size_t part_count_ = 0;
  // The row end, when it fits, and where the rows copy it from: here, or a
  // kept row end.
  char row_end_[kRowEndBytes + kCopyBlock];
  const char* row_end_text_ = row_end_;
  std::size_t row_end_length_ = 0;
  bool row_end_assembled_ = false;
};

#endif  // ZONE2LAS_CONVERT_ROW_BATCH_H_
