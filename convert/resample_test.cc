// The row path: rows must reach the file whole and in order however long
// they are.
#include "convert/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "convert/well_state.h"
#include "io/disk_file.h"
#include "tests/random.h"
#include "tests/scratch.h"
#include "text/string.h"

namespace {

std::string Printf(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// Rows written by ResampleLine and WriteClosingRow into a real file.
class RowsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(file_.OpenTemporary(false));
    rows_.SetFile(&file_);
  }
  void TearDown() override {
    rows_.SetFile(nullptr);
    file_.Remove();
  }

  void Resample(const std::string& data_line, double step, int attributes) {
    DataLine line;
    std::string err;
    ASSERT_TRUE(
        ParseDataLine(String(data_line.c_str()), attributes, step, &line, &err))
        << err;
    ResampleLine(line, well_, rows_, step, null_row_tail_);
  }

  std::string Finish() {
    WriteClosingRow(well_, rows_);
    rows_.Flush();
    const std::string name = file_.GetFullName().GetText();
    EXPECT_TRUE(file_.Close());
    return ReadWhole(name);
  }

  DiskFile file_;
  BlockWriter rows_;
  WellState well_;
  String null_row_tail_{"0   -9999.0  \n"};
};

// Rows at a step of 0.5 m, where every depth is exact, from |from| (included)
// while below |to|.
std::string RowsEvery(double from, double to, const std::string& row_end) {
  std::string rows;
  for (double depth = from; depth < to; depth += 0.5)
    rows += Printf(depth) + row_end;
  return rows;
}

TEST_F(RowsFile, ManyRowsOfOneLineArriveWholeAndInOrder) {
  // 6,000 rows of about 30 bytes: several batches' worth, and a gap between
  // the lines.
  Resample("W 0 2000 Sand 0.25", 0.5, 1);
  Resample("W 2100 3000 Shale 0.05", 0.5, 1);
  const std::string expected =
      RowsEvery(-2.0, 0.0, "    0   0   -9999.0  \n") +
      "-0.010000    0   0   -9999.0  \n" +
      RowsEvery(0.0, 2000.0, "   Sand   1      0.25\n") +
      "1999.990000   Sand   1      0.25\n" +
      "2000.000000   Sand   1      0.25\n" +
      RowsEvery(2000.5, 2100.0, "   Sand   0   -9999.0  \n") +
      "2099.990000   Sand   0   -9999.0  \n" +
      RowsEvery(2100.0, 3000.0, "   Shale   1      0.05\n") +
      "2999.990000   Shale   1      0.05\n" +
      "3000.000000   Shale   1      0.05\n";
  EXPECT_EQ(expected, Finish());
}

TEST_F(RowsFile, RowsLongerThanTheirBuffersArriveWhole) {
  // Row ends of 5,000 bytes (written piece by piece) and of 100,000 bytes
  // (longer than a whole batch), with short rows before and after.
  const std::string long_value(5000, 'v');
  const std::string longer_value(100000, 'w');
  Resample("W 0 2 A 1", 0.5, 1);
  Resample("W 2 4 B " + long_value, 0.5, 1);
  Resample("W 4 5 C " + longer_value, 0.5, 1);
  Resample("W 5 6 D 2", 0.5, 1);
  const std::string expected =
      RowsEvery(-2.0, 0.0, "    0   0   -9999.0  \n") +
      "-0.010000    0   0   -9999.0  \n" +
      RowsEvery(0.0, 2.0, "   A   1      1\n") + "1.990000   A   1      1\n" +
      RowsEvery(2.0, 4.0, "   B   1      " + long_value + "\n") +
      "3.990000   B   1      " + long_value + "\n" +
      RowsEvery(4.0, 5.0, "   C   1      " + longer_value + "\n") +
      "4.990000   C   1      " + longer_value + "\n" +
      RowsEvery(5.0, 6.0, "   D   1      2\n") + "5.990000   D   1      2\n" +
      "6.000000   D   1      2\n";
  EXPECT_EQ(expected, Finish());
}

// Long intervals whose rows are copied a metre at a time where they repeat
// the metre above: every interval row must still print as "%f" of its
// depth, the top plus the step added once per row. The cases cross the
// whole metres' digit counts and the doubles' exponents, take steps whose
// sums drift from the metre pattern or sit on half-millionth ties, a step
// whose sums round to even, and steps whose metres are too long to copy;
// then intervals generated around those edges.
TEST_F(RowsFile, CopiedMetresPrintEachRowsOwnDepth) {
  struct Case {
    double top;
    double bottom;
    double step;
  };
  const Case cases[] = {
      {990.05, 1010.77, 0.1},         {1000.3, 1100.0, 0.1},
      {2040.0, 2060.0, 0.25},         {9990.123, 10010.0, 0.01},
      {4.5, 20.0, 0.5},               {100.1, 140.0, 0.333333333333},
      {1234.5678905, 1300.0, 0.1},    {999990.5, 1000010.0, 0.5},
      {1500.0001, 1506.0, 0.004},     {1500.0, 1503.0, 0.002},
      {3.99, 9.0, 0.2},               {511.999999, 530.0, 0.125},
      // Ten steps make a metre and half a thousandth of a millionth: from
      // 0.1 millionth below a tie, after some hundreds of metres the rows
      // print a millionth off the pattern.
      {1000.0000004, 1800.0, 0.10000000005},
      // From 2^19 m the depths' last place is 2^-33: a step of 2^31 and a
      // half of those units (each sum rounds to an even number, 2^31 + 2
      // units a row once the first has) and one of 2^31 and three quarters
      // (each sum rounds up). A unit a row off shows after 4,000 rows.
      {600000.0, 601200.0, 0.25 + 3 * std::ldexp(1.0, -34)},
      {600000.0, 601200.0, 0.25 + 3 * std::ldexp(1.0, -35)},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // And generated ones: tops of up to nine decimals just below or above a
  // digit count or an exponent, intervals of 2 to 60 m, steps that divide
  // the metre and steps a little off one.
  const double bases[] = {4.0,     9.5,      99.0,      511.0,
                          1000.0,  2047.0,   9999.0,    65535.0,
                          524287.0, 999999.0, 1048575.0, 2000000.0};
  const double steps[] = {0.5,  0.25, 0.2,  0.125, 0.1, 0.05,
                          0.04, 0.02, 0.01, 0.1 + 3e-11, 0.1 - 4e-11,
                          0.25 + 2e-10};
  Random random(20261211);
  const auto last_base = static_cast<long>(std::size(bases)) - 1;
  const auto last_step = static_cast<long>(std::size(steps)) - 1;
  for (int i = 0; i < 200; ++i) {
    const double top = bases[random.Between(0, last_base)] - 2.0 +
                       static_cast<double>(random.Between(0, 3999999)) / 1e6 +
                       static_cast<double>(random.Between(0, 999)) / 1e9;
    const double length =
        2.0 + static_cast<double>(random.Between(0, 57999)) / 1000.0;
    all.push_back({top, top + length, steps[random.Between(0, last_step)]});
  }
  for (const Case& c : all) {
    DataLine line;
    std::string err;
    char text[200];
    std::snprintf(text, sizeof text, "W %.9f %.9f Sand 0.25", c.top,
                  c.bottom);
    ASSERT_TRUE(ParseDataLine(String(text), 1, c.step, &line, &err)) << err;
    DiskFile file;
    ASSERT_TRUE(file.OpenTemporary(false));
    BlockWriter rows;
    rows.SetFile(&file);
    WellState well;
    ResampleLine(line, well, rows, c.step, null_row_tail_);
    rows.Flush();
    const std::string name = file.GetFullName().GetText();
    rows.SetFile(nullptr);
    ASSERT_TRUE(file.Close());
    const std::string bytes = ReadWhole(name);
    std::remove(name.c_str());
    // The interval rows in order; the last is the interval's end row.
    const std::string row_end = "   Sand   1      0.25\n";
    std::string depths;
    std::size_t rows_seen = 0;
    for (std::size_t at = 0; (at = bytes.find(row_end, at)) != std::string::npos;
         at += row_end.size()) {
      const std::size_t start = bytes.rfind('\n', at);
      depths += bytes.substr(start + 1, at - start - 1) + "\n";
      ++rows_seen;
    }
    // Every step from the top to 0.01 m above the bottom has its row.
    const auto expected_rows = static_cast<std::size_t>(
        std::floor((c.bottom - c.top - 0.01) / c.step));
    ASSERT_GE(rows_seen, expected_rows) << text;
    std::string expected;
    double depth = line.top;
    for (std::size_t k = 0; k + 1 < rows_seen; ++k, depth = depth + c.step)
      expected += Printf(depth) + "\n";
    expected += depths.substr(depths.rfind('\n', depths.size() - 2) + 1);
    EXPECT_EQ(expected, depths) << text;
  }
}

}  // namespace
