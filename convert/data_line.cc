#include "convert/data_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "convert/depth_key.h"
#include "convert/las_format.h"
#include "convert/report.h"
#include "text/number.h"

namespace {

// What a byte is to the splitting of a line into fields: one of the bytes
// of kWhiteSpace, which separate them, the zero byte that ends the line, or
// a byte of a field.
enum ByteClass : unsigned char { kFieldByte, kSpaceByte, kEndByte };

constexpr std::array<unsigned char, 256> MakeByteClasses() {
  std::array<unsigned char, 256> classes{};
  classes[0] = kEndByte;
  for (const unsigned char c : {' ', '\t', '\n', '\r'}) classes[c] = kSpaceByte;
  return classes;
}

// One look-up a byte instead of a test against each separator and the end.
constexpr std::array<unsigned char, 256> kByteClasses = MakeByteClasses();

// Why rows from |top| to |bottom| cannot be written at |depth_step|, or the
// empty text when they can.
std::string DepthRangeFault(const DataLine& line, double depth_step,
                            bool pick) {
  // Hundreds of digits overflow the parser's digit sum and come out as
  // not-a-number, which every range comparison below would let through.
  if (std::isnan(line.top) || std::isnan(line.bottom)) {
    const bool top = std::isnan(line.top);
    return FormatText(
        "%s depth \"%s\" has too many digits to be read",
        top ? "top" : "bottom",
        top ? line.top_text.GetText() : line.bottom_text.GetText());
  }
  // Resampling derives depths up to the lead-in above a top and one step
  // (plus the offset of an end row) beyond a bottom.
  const double shallowest =
      std::min(line.top, line.bottom) - kLeadIn - kEndRowOffset;
  const double deepest =
      std::max(line.top, line.bottom) + depth_step + kEndRowOffset;
  if (!DepthKeyFits(shallowest) || !DepthKeyFits(deepest)) {
    return FormatText(
        "depths %s to %s with lead-in and step lie outside the handled range "
        "of -2147483.647 to 2147483.647 m",
        line.top_text.GetText(), line.bottom_text.GetText());
  }
  if (!pick && DepthKey(line.bottom) <= DepthKey(line.top)) {
    return FormatText("bottom depth %s does not lie below top depth %s",
                      line.bottom_text.GetText(), line.top_text.GetText());
  }
  return std::string();
}

// Makes |to| a copy of a field's |length| bytes at |text|: a short field in
// one move of the bytes that can be read from any field's start, once |to|
// has room for them.
void AssignField(String& to, const char* text, std::uint32_t length) {
  constexpr std::uint32_t kShort = Fields::kReadableBytes;
  if (length >= kShort) {
    to.Assign(text, length);
    return;
  }
  if (to.Capacity() < kShort && to.Overwrite(kShort - 1) == nullptr) return;
  char* const out = to.Overwrite(length);
  if (out == nullptr) return;  // reported: the run is given up
  Fields::CopyText(out, text, length);
  out[length] = '\0';
}

// The number of zero bits below the lowest one bit of |bits| (not 0).
int CountTrailingZeros(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int count = 0;
  for (; (bits & 1) == 0; bits >>= 1) ++count;
  return count;
#endif
}

// The first byte from |at| that is not a field byte (a separator or the
// zero byte that ends the text); the bytes up to |readable| may be read.
// Eight bytes at a time while they are there: a byte below '!' is the only
// one that can end a field, and in a word read from memory the lowest byte
// that the test below flags is the first such byte (a borrow only runs
// upwards); a control byte that belongs to the field is passed over.
const unsigned char* FieldEnd(const unsigned char* at,
                              const unsigned char* readable) {
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  while (readable - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t low = (word - kOnes * '!') & ~word & kHighBits;
    if (low == 0) {
      at += 8;
      continue;
    }
    at += CountTrailingZeros(low) / 8;
    if (kByteClasses[*at] != kFieldByte) return at;
    ++at;
  }
#endif
  while (kByteClasses[*at] == kFieldByte) ++at;
  return at;
}

}  // namespace

bool ParseHeaderFields(Fields* fields, TableHeader* out, std::string* err) {
  if (fields->size() < static_cast<std::size_t>(kFixedColumns)) {
    *err = FormatText(
        "the header line names %d columns; it needs at least 4 (well, top, "
        "bottom, zone)",
        static_cast<int>(fields->size()));
    return false;
  }
  for (std::size_t i = kFixedColumns; i < fields->size(); ++i) {
    const char* name = (*fields)[i];
    // Named as the table numbers it, whatever order the roles took.
    const int column =
        (out->column_of.empty() ? static_cast<int>(i) : out->column_of[i]) + 1;
    if (name[0] == '\0') {
      *err = FormatText("column %d of the header line has no name", column);
      return false;
    }
    if (name[0] == '~' || name[0] == '#' || std::strchr(name, ':') != nullptr) {
      *err = FormatText(
          "column %d is named \"%s\"; a curve name may not start with ~ or # "
          "nor hold :",
          column, name);
      return false;
    }
    // The text before the first point is the curve's mnemonic.
    if (name[0] == '.') {
      *err = FormatText(
          "column %d is named \"%s\"; a curve name needs a mnemonic before "
          "its first point",
          column, name);
      return false;
    }
  }
  fields->DropFront(kFixedColumns);
  out->attribute_names.Swap(*fields);
  fields->Clear();
  return true;
}

bool ParseHeaderLine(const String& line, TableHeader* out, std::string* err) {
  Fields fields;
  SplitWhiteSpaceFields(line, &fields);
  return ParseHeaderFields(&fields, out, err);
}

void SplitWhiteSpaceFields(const String& line, Fields* fields,
                           std::size_t max_fields) {
  fields->Clear();
  if (line.GetText() == nullptr) return;
  // The fields are found in the line, then copied with it at once.
  const auto* begin = reinterpret_cast<const unsigned char*>(line.GetText());
  const unsigned char* const readable = begin + line.Capacity();
  const unsigned char* at = begin;
  for (std::size_t count = 0; count < max_fields; ++count) {
    while (kByteClasses[*at] == kSpaceByte) ++at;
    if (*at == 0) break;
    const unsigned char* const end = FieldEnd(at, readable);
    fields->Mark(static_cast<std::size_t>(at - begin),
                 static_cast<std::size_t>(end - at));
    at = end;
  }
  fields->Take(line.GetText(), static_cast<std::size_t>(at - begin));
}

bool ParseDataFields(Fields* taken_fields, int attribute_count,
                     double depth_step, DataLine* out, std::string* err,
                     bool pick, int* not_a_number) {
  Fields& fields = *taken_fields;
  if (not_a_number != nullptr) *not_a_number = 0;
  const int expected = kFixedColumns + attribute_count;
  const int found = static_cast<int>(fields.size());
  if (found < expected) {
    *err = FormatText(
        "expected %d fields (well, top, bottom, zone and %d values), found %d",
        expected, attribute_count, found);
    return false;
  }
  const char* top = fields[1];
  const char* bottom = fields[2];
  // The depths come from the program's own parser, whose rounding decides
  // the rows they fall on; each is checked as it is read.
  double top_depth = 0.0;
  double bottom_depth = 0.0;
  // Most tops repeat the bottom of the line before, which the record still
  // holds beside the depth read from it: the same text reads as the same
  // depth. (A bottom shorter than the top has its zero byte within the
  // top's length, where the top has none; an empty top is refused below.)
  const std::size_t top_length = fields.Length(1);
  const char* const last_bottom = out->bottom_text.GetText();
  const bool top_repeats = top_length != 0 && last_bottom != nullptr &&
                           top_length < out->bottom_text.Capacity() &&
                           std::memcmp(top, last_bottom, top_length) == 0 &&
                           last_bottom[top_length] == '\0';
  if (top_repeats) {
    top_depth = out->bottom;
  } else if (!ReadDecimal(top, top_length, &top_depth)) {
    if (not_a_number != nullptr) *not_a_number = 1;
    *err = FormatText("top depth \"%s\" is not a decimal number", top);
    return false;
  }
  if (!ReadDecimal(bottom, fields.Length(2), &bottom_depth)) {
    if (not_a_number != nullptr) *not_a_number = 2;
    *err = FormatText("bottom depth \"%s\" is not a decimal number", bottom);
    return false;
  }
  const auto length = [&fields](std::size_t i) {
    return static_cast<std::uint32_t>(fields.Length(i));
  };
  AssignField(out->well, fields[0], length(0));
  // A repeated top's text is the bottom text the record holds: it changes
  // places with it.
  if (top_repeats)
    out->top_text.Swap(out->bottom_text);
  else
    AssignField(out->top_text, top, length(1));
  AssignField(out->bottom_text, bottom, length(2));
  out->top = top_depth;
  out->bottom = bottom_depth;
  *err = DepthRangeFault(*out, depth_step, pick);
  if (!err->empty()) return false;
  AssignField(out->zone, fields[3], length(3));
  // The values are not copied: they stay in the buffers they were split
  // into, the record's own or those it exchanges with |fields|.
  fields.Truncate(static_cast<std::size_t>(expected));
  fields.DropFront(kFixedColumns);
  if (&fields != &out->values) out->values.Swap(fields);
  return true;
}

bool ParseDataLine(const String& line, int attribute_count, double depth_step,
                   DataLine* out, std::string* err) {
  Fields fields;
  SplitWhiteSpaceFields(line, &fields);
  return ParseDataFields(&fields, attribute_count, depth_step, out, err);
}
