// The whole conversion on arbitrary bytes. The input's first line is the
// command line: the step argument (left out when the line holds none), and
// any of the options that take no file (--standard, --tops, --delimiter=,
// --top-column= ...) or --zone-codes and --well-info, whose files are the
// parts of the input after a line "@@zone-codes" or "@@well-info". The rest
// is the zone table. The program runs in-process in a scratch directory that
// is emptied after every input.
//
// Besides the sanitizers' findings, a run is a fault when it ends with a
// status the program does not have, leaves a file in progress behind, leaves
// a LAS file that is not whole, changes an input file, or leaves a
// descriptor open; under --standard, when a file breaks a rule of LAS 2.0.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "convert/converter.h"
#include "tests/las_checker.h"

namespace fs = std::filesystem;

namespace {

// Inputs that would make more rows or bytes than this are left out: they are
// legitimate (a 2,000 km interval at 0.1 m), but the fuzzer needs each run to
// take milliseconds.
constexpr double kMaxRows = 5000.0;
constexpr double kMaxBytes = 2.0 * 1024 * 1024;
// Every row is at most this many bytes beside the line's own text and the
// null cells: depth, zone separators, DEFINTERV and the line feed.
constexpr double kRowOverhead = 64.0;
constexpr double kHeaderOverhead = 512.0;
constexpr double kLeadIn = 2.0;
constexpr double kEndRowOffset = 0.01;
// With options, any column may hold depths: the bound takes every number
// of the table as one, and allows more bytes for it.
constexpr double kMaxLooseBytes = 16.0 * 1024 * 1024;
constexpr const char kTableName[] = "zones.txt";
constexpr const char kZoneCodesName[] = "codes.txt";
constexpr const char kWellInfoName[] = "info.txt";
constexpr const char kPartialPrefix[] = "zone2las-partial-";

std::string scratch;  // the directory a run happens in
std::string home;     // the directory the fuzzer works in
std::FILE* null_stream = nullptr;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "convert_fuzzer: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

bool IsDelimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsDelimiter(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsDelimiter(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// The form the program accepts for a depth: a sign, digits, one point.
bool IsDecimal(const std::string& text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  int digits = 0;
  int points = 0;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && points == 0) {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0;
}

std::string FoldCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The step of a run given |step_text| (the default when it is empty) into
// |step|; false when the program refuses the text before it opens the table.
bool StepOf(const std::string& step_text, double* step) {
  if (step_text.empty()) {
    *step = 0.1;
    return true;
  }
  const char* begin = step_text.c_str();
  char* end = nullptr;
  *step = std::strtod(begin, &end);
  return end != begin && *end == '\0' && std::isfinite(*step) && *step > 0.0;
}

// An over-estimate of the work a table makes: every data line is taken to
// start a well (lead-in and header) and to bridge from the bottom of the line
// before, whichever well that was; by the triangle inequality this is at
// least the path that each well's own lines take. Every change of well may
// copy everything written so far.
bool WithinBounds(double depth_step, const std::string& table) {
  double rows = 0.0;
  double bytes = 0.0;
  double copies = 0.0;
  double header_tokens = -1.0;
  double previous_bottom = 0.0;
  std::string previous_well;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    const std::string line = table.substr(start, end - start);
    start = end + 1;
    if (line.find('\0') != std::string::npos) continue;  // refused
    const std::vector<std::string> tokens = Tokens(line);
    if (tokens.empty()) continue;
    if (header_tokens < 0.0) {
      header_tokens = static_cast<double>(tokens.size());
      continue;
    }
    if (tokens.size() < 3 || !IsDecimal(tokens[1]) || !IsDecimal(tokens[2]))
      continue;
    const double top = std::strtod(tokens[1].c_str(), nullptr);
    const double bottom = std::strtod(tokens[2].c_str(), nullptr);
    if (!std::isfinite(top) || !std::isfinite(bottom)) continue;
    const double path = kLeadIn + std::fabs(top - previous_bottom) +
                        std::fabs(bottom - top) + 4.0 * kEndRowOffset;
    const double line_rows = path / depth_step + 8.0;
    rows += line_rows;
    bytes += kHeaderOverhead + 16.0 * header_tokens +
             line_rows * (static_cast<double>(line.size()) +
                          9.0 * header_tokens + kRowOverhead);
    const std::string well = FoldCase(tokens[0]);
    if (well != previous_well) copies += bytes;
    previous_well = well;
    previous_bottom = bottom;
    if (!(rows <= kMaxRows) || !(bytes + copies <= kMaxBytes)) return false;
  }
  return true;
}

// An over-estimate of the work of a table read with options: the columns
// and the meaning of lines (intervals or picks) are the options', so every
// number of the table is taken for a depth. A well's path from its lead-in
// runs within the span of those numbers for each of its lines; every line is
// taken to start a well, whose header may list every line of the input (the
// codes and items of the option files), and to copy everything written
// before it.
bool WithinLooseBounds(double depth_step, const std::string& table,
                       std::size_t input_size) {
  // The span of the numbers: runs of digits with at most one point or
  // decimal comma, after an optional minus sign.
  double low = 0.0;
  double high = 0.0;
  for (std::size_t i = 0; i < table.size();) {
    if (table[i] < '0' || table[i] > '9') {
      ++i;
      continue;
    }
    const bool negative = i > 0 && table[i - 1] == '-';
    std::string digits;
    int whole_digits = 0;
    bool point = false;
    for (; i < table.size(); ++i) {
      const char c = table[i];
      if (c >= '0' && c <= '9') {
        digits += c;
        if (!point) ++whole_digits;
      } else if ((c == '.' || c == ',') && !point) {
        point = true;
        digits += '.';
      } else {
        break;
      }
    }
    if (whole_digits > 9) return false;
    const double value = std::strtod(digits.c_str(), nullptr);
    low = std::min(low, negative ? -value : value);
    high = std::max(high, negative ? -value : value);
  }
  double lines = 0.0;
  double longest = 0.0;
  for (std::size_t start = 0; start < table.size();) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    lines += 1.0;
    longest = std::max(longest, static_cast<double>(end - start));
    start = end + 1;
  }
  const double span = high - low + kLeadIn + 1.0;
  const double rows = lines * (2.0 * span / depth_step + 8.0);
  // A row holds at most a cell for each byte of the longest line, each cell
  // a code, the NULL text or text of the line, with its spaces.
  const double row_bytes = kRowOverhead + 13.0 * longest;
  const double header_bytes =
      kHeaderOverhead + static_cast<double>(input_size) * kRowOverhead;
  const double bytes = rows * row_bytes + lines * header_bytes;
  return rows <= kMaxRows && bytes * (lines + 1.0) <= kMaxLooseBytes;
}

void MakeScratch() {
  std::error_code error;
  fs::remove_all(scratch, error);
  if (!fs::create_directory(scratch, error) ||
      !fs::create_directory(scratch + "/sub", error)) {
    Fail("cannot make the scratch directory " + scratch + ": " +
         error.message());
  }
}

std::string ReadFile(const fs::path& path) {
  std::string content;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) Fail("cannot read " + path.string());
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
    content.append(chunk, got);
  std::fclose(in);
  return content;
}

// The depth of every row, as printed with six decimals, lies below the row
// before it: LAS readers need an index that strictly increases.
void CheckDepthsIncrease(const std::string& las, const std::string& name) {
  std::size_t at = las.find("\n~Ascii\n") + 8;
  bool first = true;
  long long previous = 0;
  while (at < las.size()) {
    long long millionths = 0;
    const bool negative = las[at] == '-';
    std::size_t i = at + (negative ? 1 : 0);
    for (; i < las.size() && las[i] != ' '; ++i) {
      if (las[i] != '.') millionths = millionths * 10 + (las[i] - '0');
    }
    if (negative) millionths = -millionths;
    if (!first && millionths <= previous)
      Fail("a row does not lie below the row before it in " + name + ": " +
           las.substr(at, i - at));
    first = false;
    previous = millionths;
    at = las.find('\n', at) + 1;
  }
}

// The files a run is given, by name, with their bytes.
using InputFiles = std::vector<std::pair<std::string, std::string>>;

// What a finished run may leave: its input files, the sub directory and
// whole LAS files, in the scratch directory and in sub/; under --standard,
// files that keep every rule of LAS 2.0.
void CheckLeftovers(const InputFiles& inputs, bool standard) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(scratch, error), end;
       !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (it->is_directory()) {
      // A well may be named like anything, but only the program makes
      // directories.
      if (name.rfind(kPartialPrefix, 0) == 0)
        Fail("a file in progress was left behind: " + path.string());
      continue;
    }
    const auto input =
        std::find_if(inputs.begin(), inputs.end(), [&path](const auto& file) {
          return path == fs::path(scratch) / file.first;
        });
    if (input != inputs.end()) {
      if (ReadFile(path) != input->second) Fail(input->first + " was changed");
      continue;
    }
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".las") != 0)
      Fail("unexpected file " + path.string());
    const std::string las = ReadFile(path);
    if (las.rfind("~Version\n", 0) != 0 ||
        las.find("\n~Ascii\n") == std::string::npos || las.back() != '\n')
      Fail("a LAS file is not whole: " + path.string());
    CheckDepthsIncrease(las, path.string());
    // Every file keeps the rules that let any reader take it apart; a usual
    // file may hold text, lack items and have an irregular index.
    std::vector<LasViolation> violations = CheckLas(las);
    if (!standard) {
      violations.erase(std::remove_if(violations.begin(), violations.end(),
                                      [](const LasViolation& v) {
                                        return v.rule != LasRule::kSections &&
                                               v.rule != LasRule::kVersion &&
                                               v.rule != LasRule::kDelimiters &&
                                               v.rule != LasRule::kColumns &&
                                               v.rule != LasRule::kIndex;
                                      }),
                       violations.end());
    }
    if (!violations.empty())
      Fail(path.string() + " breaks LAS 2.0:\n" + Describe(violations));
  }
  if (error) Fail("cannot list the scratch directory: " + error.message());
}

// The descriptors the process holds open.
int OpenDescriptors() {
  std::error_code error;
  int count = 0;
  for (fs::directory_iterator it("/proc/self/fd", error), end;
       !error && it != end; it.increment(error))
    ++count;
  return count;
}

// What the first line of an input asks for.
struct CommandLine {
  std::string step;                  // empty: the program's default
  std::vector<std::string> options;  // each one argument, as given
  bool standard = false;
  bool zone_codes = false;  // --zone-codes with the input's codes
  bool well_info = false;   // --well-info with the input's items
};

// Reads |line| into |command|; false for a line the fuzzer does not run: an
// option that is not on the list (one that names a file or a directory
// would reach outside the scratch directory), or two steps.
bool ReadCommandLine(const std::string& line, CommandLine* command) {
  static const char* const kFlags[] = {"--standard", "--tops", "--flat-names"};
  static const char* const kValued[] = {
      "--delimiter=",     "--depth-unit=",  "--well=",
      "--comments=",      "--well-column=", "--top-column=",
      "--bottom-column=", "--zone-column=", "--value-columns="};
  bool has_step = false;
  for (const std::string& token : Tokens(line)) {
    if (token.rfind("--", 0) != 0) {
      if (has_step) return false;
      has_step = true;
      command->step = token;
      continue;
    }
    if (token == "--zone-codes") {
      command->zone_codes = true;
    } else if (token == "--well-info") {
      command->well_info = true;
    } else {
      const bool flag = std::find(std::begin(kFlags), std::end(kFlags),
                                  token) != std::end(kFlags);
      const bool valued = std::any_of(
          std::begin(kValued), std::end(kValued),
          [&token](const char* name) { return token.rfind(name, 0) == 0; });
      if (!flag && !valued) return false;
      command->options.push_back(token);
      if (token == "--standard") command->standard = true;
    }
  }
  return true;
}

// Takes the parts after a line "@@zone-codes" or "@@well-info" out of
// |table|, into |zone_codes| and |well_info|.
void SplitOptionFiles(std::string* table, std::string* zone_codes,
                      std::string* well_info) {
  static const char* const kMarks[] = {"@@zone-codes\n", "@@well-info\n"};
  std::string* const parts[] = {zone_codes, well_info};
  std::string rest = *table;
  table->clear();
  std::string* into = table;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\n', start);
    end = end == std::string::npos ? rest.size() : end + 1;
    const std::string line = rest.substr(start, end - start);
    start = end;
    bool mark = false;
    for (int i = 0; i < 2; ++i) {
      if (line == kMarks[i]) {
        into = parts[i];
        mark = true;
      }
    }
    if (!mark) into->append(line);
  }
}

void RemoveScratch() {
  std::error_code ignored;
  if (!scratch.empty()) fs::remove_all(scratch, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) Fail("cannot tell the directory");
  home = cwd;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
      "/zone2las-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a directory");
  scratch = pattern;
  std::atexit(RemoveScratch);
  if (std::getenv("ZONE2LAS_FUZZ_VERBOSE") == nullptr)
    null_stream = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t first_line_end = input.find('\n');
  CommandLine command;
  std::string table = input;
  if (first_line_end != std::string::npos) {
    // An argument ends at its first NUL byte, as on a real command line.
    if (!ReadCommandLine(input.substr(0, first_line_end).c_str(), &command))
      return -1;
    table = input.substr(first_line_end + 1);
  }
  InputFiles inputs;
  {
    std::string zone_codes;
    std::string well_info;
    SplitOptionFiles(&table, &zone_codes, &well_info);
    inputs.push_back({kTableName, table});
    if (command.zone_codes) inputs.push_back({kZoneCodesName, zone_codes});
    if (command.well_info) inputs.push_back({kWellInfoName, well_info});
  }
  const bool plain =
      command.options.empty() && !command.zone_codes && !command.well_info;
  double step = 0.0;
  if (StepOf(command.step, &step) &&
      !(plain ? WithinBounds(step, table)
              : WithinLooseBounds(step, table, input.size())))
    return -1;

  MakeScratch();
  for (const auto& file : inputs) {
    std::FILE* out = std::fopen((scratch + "/" + file.first).c_str(), "wb");
    if (out == nullptr ||
        std::fwrite(file.second.data(), 1, file.second.size(), out) !=
            file.second.size() ||
        std::fclose(out) != 0)
      Fail("cannot write " + file.first);
  }

  std::string program = "zone2las";
  std::string table_name = kTableName;
  // Without options, the bounds above read the table as a whitespace table,
  // so the program must not take it for a delimited one. "--" keeps the
  // step a step even when it reads like an option.
  std::vector<std::string> options = command.options;
  if (plain) options.push_back("--delimiter=space");
  if (command.zone_codes)
    options.push_back(std::string("--zone-codes=") + kZoneCodesName);
  if (command.well_info)
    options.push_back(std::string("--well-info=") + kWellInfoName);
  std::string end_of_options = "--";
  std::vector<char*> argv = {program.data()};
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(end_of_options.data());
  argv.push_back(table_name.data());
  if (!command.step.empty()) argv.push_back(command.step.data());
  argv.push_back(nullptr);

  if (::chdir(scratch.c_str()) != 0) Fail("cannot enter " + scratch);
  std::FILE* saved_stdout = stdout;
  std::FILE* saved_stderr = stderr;
  // The program's messages go nowhere; the sanitizers write to the file
  // descriptor itself, so their reports still show.
  if (null_stream != nullptr) {
    stdout = null_stream;
    stderr = null_stream;
  }
  const int descriptors_before = OpenDescriptors();
  const int status =
      RunZone2Las(static_cast<int>(argv.size()) - 1, argv.data());
  const int descriptors_after = OpenDescriptors();
  std::fflush(stdout);
  stdout = saved_stdout;
  stderr = saved_stderr;
  if (::chdir(home.c_str()) != 0) Fail("cannot go back to " + home);

  if (status != kExitSuccess && status != kExitFailure && status != kExitUsage)
    Fail("exit status " + std::to_string(status));
  // A run that leaves a descriptor open would, run after run, leave a
  // long-lived caller without any.
  if (descriptors_after != descriptors_before)
    Fail("the run left " +
         std::to_string(descriptors_after - descriptors_before) +
         " descriptors open");
  CheckLeftovers(inputs, command.standard);
  return 0;
}
