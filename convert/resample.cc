#include "convert/resample.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/depth_key.h"
#include "convert/las_format.h"
#include "convert/row_batch.h"
#include "text/number.h"

namespace {

// Writes the row end of |line|'s interval rows into |well|'s: three spaces,
// the zone, three spaces, "1   " (DEFINTERV), three spaces before each
// value, and the line feed, assembled in one buffer of its full length, so
// that a wide line costs in proportion to its width, with the slack that
// lets rows copy it from there. Returns the row end's length, and keeps how
// much of it comes before DEFINTERV.
std::size_t ReadIntervalRowEnd(const DataLine& line, WellState& well) {
  const char* const zone =
      line.zone.GetText() != nullptr ? line.zone.GetText() : "";
  const std::size_t zone_length = std::strlen(zone);
  std::size_t length = 3 + zone_length + 3 + 5;
  for (std::size_t i = 0; i < line.values.size(); ++i)
    length += 3 + line.values.Length(i);
  // A buffer never shrinks: once grown with the slack, it keeps it.
  if (well.interval_row_end.Capacity() < length + 1 + RowBatch::kCopyBlock)
    well.interval_row_end.Overwrite(
        static_cast<std::uint32_t>(length + RowBatch::kCopyBlock));
  char* out =
      well.interval_row_end.Overwrite(static_cast<std::uint32_t>(length));
  well.zone_part_length = out != nullptr ? 3 + zone_length + 3 : 0;
  if (out == nullptr) return 0;  // reported: the run is given up
  // A short zone or value is copied in one move of kReadableBytes, the
  // bytes past it overwritten by the next piece or within the slack.
  constexpr std::size_t kShort = Fields::kReadableBytes;
  static_assert(kShort <= RowBatch::kCopyBlock, "the slack takes a move");
  std::memcpy(out, "   ", 3);
  if (line.zone.Capacity() >= kShort)
    Fields::CopyText(out + 3, zone, zone_length);
  else
    std::memcpy(out + 3, zone, zone_length);
  out += 3 + zone_length;
  std::memcpy(out, "   1   ", 7);
  out += 7;
  for (std::size_t i = 0; i < line.values.size(); ++i) {
    const std::size_t value_length = line.values.Length(i);
    std::memcpy(out, "   ", 3);
    Fields::CopyText(out + 3, line.values[i], value_length);
    out += 3 + value_length;
  }
  // The moves may have reached past the end: the zero byte that ends the
  // text is put back.
  out[0] = '\n';
  out[1] = '\0';
  return length;
}

// The lead-in or gap rows from |depth| by |step| while their key lies below
// the top's (|depth| * 1000 <= |below_top_key|) and they print above
// |end_row_depth|, then the end row there, 0.01 m above the top. Repeated
// addition, never start + k * step: the key absorbs the rounding that
// accumulates.
void RowsUpToTop(RowBatch& rows, double depth, double step,
                 double below_top_key, double end_row_depth) {
  rows.RowsAbove(depth, step, below_top_key, PrintedMillionths(end_row_depth));
  rows.Row(end_row_depth);
}

}  // namespace

// Assembled once in a buffer of its full length, so that a header of any
// width costs time in proportion to it.
String NullRowTail(int attribute_count) {
  const std::size_t null_length = std::strlen(kNullText);
  const std::size_t cell = null_length + 2;
  String tail;
  char* out = tail.Overwrite(static_cast<std::uint32_t>(
      4 + cell * static_cast<std::size_t>(attribute_count) + 1));
  if (out == nullptr) return tail;  // reported: the run is given up
  std::memcpy(out, "0   ", 4);
  out += 4;
  for (int i = 0; i < attribute_count; ++i, out += cell) {
    std::memcpy(out, kNullText, null_length);
    std::memcpy(out + null_length, "  ", 2);
  }
  *out = '\n';
  return tail;
}

bool ResampleLine(const DataLine& line, WellState& well, BlockWriter& out,
                  double depth_step, const String& null_row_tail) {
  const double previous_bottom = well.bottom;
  const double top = line.top;
  well.bottom = line.bottom;
  ++well.line_count;

  RowBatch rows(out, well);
  const std::int32_t top_key = DepthKey(top);
  // K(depth) < K for a whole K is depth * 1000 <= K - 1: the same product,
  // and no rounding up per row.
  const double below_top_key = static_cast<double>(top_key) - 1.0;
  // The lead-in and gap rows stop short of the row 0.01 m above the top that
  // ends them, so that they never print at or below it.
  const double end_row_depth = top - kEndRowOffset;
  if (well.line_count == 1) {
    // Lead-in rows: zone 0 and the null row tail, with four spaces after the
    // depth.
    rows.SetRowEnd({"    0   ", null_row_tail.GetText()});
    well.first_depth = top - kLeadIn;
    RowsUpToTop(rows, well.first_depth, depth_step, below_top_key,
                end_row_depth);
  } else if (DepthKey(previous_bottom) != top_key) {
    // The interval row end is still the previous line's: its end row, then
    // gap rows of its zone.
    rows.SetRowEnd({well.interval_row_end.GetText()});
    rows.Row(previous_bottom);
    rows.SetRowEnd({{well.interval_row_end.GetText(), well.zone_part_length},
                    null_row_tail.GetText()});
    RowsUpToTop(rows, previous_bottom + depth_step, depth_step, below_top_key,
                end_row_depth);
  }

  double sample_depth = top;
  const std::size_t row_end_length = ReadIntervalRowEnd(line, well);
  rows.SetKeptRowEnd(well.interval_row_end.GetText(), row_end_length);
  const std::int32_t last_sample_key = DepthKey(well.bottom - kEndRowOffset);
  // K(depth) <= K for a whole K is depth * 1000 <= K: the same product, and
  // no rounding up per row.
  const double last_sample_scaled = static_cast<double>(last_sample_key);
  // The first row is compared with the row before it; the rest follow it.
  bool has_sample_row = false;
  if (rows.TakesShortInterval(sample_depth, last_sample_scaled)) {
    sample_depth =
        rows.ShortInterval(sample_depth, depth_step, last_sample_scaled,
                           well.bottom, &has_sample_row);
  } else {
    while (!has_sample_row && !rows.Stopped() &&
           ScaledDepth(sample_depth) <= last_sample_scaled) {
      has_sample_row = rows.Row(sample_depth);
      sample_depth = sample_depth + depth_step;
    }
    // An interval without a row of its own has no end row either.
    if (has_sample_row) {
      sample_depth =
          rows.FollowingRows(sample_depth, depth_step, last_sample_scaled);
      rows.Row(EndRowDepth(sample_depth, well.bottom));
    }
  }
  well.last_depth = sample_depth > well.bottom ? well.bottom : sample_depth;
  // A well whose file has failed is reported as such, not for thin lines.
  return has_sample_row || rows.Stopped();
}

double WriteClosingRow(const WellState& well, BlockWriter& out) {
  // Only the last row's place is carried over: the row's texts, as wide as
  // the line's values, are not copied.
  WellState after;
  after.has_row = well.has_row;
  after.last_row_depth = well.last_row_depth;
  after.last_row_millionths = well.last_row_millionths;
  {
    RowBatch rows(out, after);
    rows.SetRowEnd({well.interval_row_end.GetText()});
    rows.Row(well.last_depth);
  }
  return after.last_row_depth;
}
