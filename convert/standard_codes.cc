// Numbering the texts of a standard file, and reading the --zone-codes file.
#include "convert/standard_codes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "convert/delimited.h"
#include "convert/option_table.h"
#include "convert/options.h"

// Where a text is first met: the well's place in the order of the files,
// then the line (a well's lines come in depth order).
void Remember(TextsSeen* seen, const char* text, const FirstSeen& where) {
  // The lookup goes through the transparent comparator with a string_view, so a std::string is
  // built only when the text is new. FirstSeen compares as a tuple: well order first, then depth
  // key, then line number. A place met later that sorts earlier replaces the kept one.
  const auto known = seen->find(std::string_view(text));
  if (known == seen->end())
    seen->emplace(text, where);
  else if (where < known->second)
    known->second = where;
}

std::unordered_map<std::string_view, std::string> CodeTexts(
    const std::map<std::string, long long>& codes) {
  // The views point into the keys of the std::map |codes|. Its nodes do not move, so the views
  // stay valid while |codes| is unchanged. Example: {"Sand": 3} gives "Sand" -> "3".
  std::unordered_map<std::string_view, std::string> texts;
  for (const auto& entry : codes)
    texts.emplace(std::string_view(entry.first), std::to_string(entry.second));
  return texts;
}

// Sorts the texts by the order their files are written in, and numbers them
// from 1.
void AssignCodes(const TextsSeen& seen,
                 std::map<std::string, long long>* codes) {
  // Holds pointers to the keys of |seen|, which must not change until the numbering loop ends. The
  // sort is by place of first meeting.
  std::vector<std::pair<FirstSeen, const std::string*>> order;
  for (const auto& entry : seen) order.push_back({entry.second, &entry.first});
  std::sort(order.begin(), order.end());
  long long code = 0;
  // Numbering starts at 1 for the earliest place. A text already in |codes| gets the new number,
  // and other entries are kept.
  for (const auto& entry : order) (*codes)[*entry.second] = ++code;
}

int ReadZoneCodes(const char* name, const TextsSeen& seen,
                  Reporter& reporter, std::map<std::string, long long>* codes) {
  // Without a file, zones are numbered like every other text.
  if (name == nullptr) {
    AssignCodes(seen, codes);
    return 0;
  }
  OptionTable table;
  std::string err;
  if (!table.Read(name, &err)) {
    reporter.Report("%s", err.c_str());
    return kExitUsage;
  }
  const int zone_column = table.Column("ZONE");
  const int code_column = table.Column("CODE");
  if (zone_column < 0 || code_column < 0) {
    reporter.Report("%s:%ld: the header line names no %s column", name,
                    table.header_line(), zone_column < 0 ? "ZONE" : "CODE");
    return kExitUsage;
  }
  std::map<std::string, std::pair<long long, long>> by_zone;
  std::map<long long, long> by_code;
  for (const OptionTable::Row& row : table.rows()) {
    // The zone is copied so its whitespace runs can be joined without changing the row. The joined
    // text is what is matched against the zones of |seen|.
    std::string zone = row.fields[static_cast<std::size_t>(zone_column)];
    JoinWhiteSpaceRuns(&zone);
    const std::string& code_text =
        row.fields[static_cast<std::size_t>(code_column)];
    long long code = 0;
    // At most 15 digits keeps code * 10 + digit far inside long long. Any non-digit clears |whole|
    // and stops the sum. Example: "042" gives 42; "0" is whole but fails code < 1; "" and "4a" are
    // not whole.
    bool whole = !code_text.empty() && code_text.size() <= 15;
    for (const char c : code_text) {
      if (c < '0' || c > '9') whole = false;
      if (whole) code = code * 10 + (c - '0');
    }
    if (zone.empty()) {
      reporter.Report("%s:%ld: the zone is empty", name, row.line);
      return kExitUsage;
    }
    if (!whole || code < 1) {
      reporter.Report(
          "%s:%ld: code \"%s\" of zone \"%s\" is not a whole number of at "
          "least 1",
          name, row.line, code_text.c_str(), zone.c_str());
      return kExitUsage;
    }
    // The line is kept with the code so a second listing can name where the zone first came.
    const auto zone_entry =
        by_zone.emplace(zone, std::make_pair(code, row.line));
    if (!zone_entry.second) {
      reporter.Report("%s:%ld: zone \"%s\" is listed twice (first on line %ld)",
                      name, row.line, zone.c_str(),
                      zone_entry.first->second.second);
      return kExitUsage;
    }
    const auto code_entry = by_code.emplace(code, row.line);
    if (!code_entry.second) {
      reporter.Report("%s:%ld: code %s is listed twice (first on line %ld)",
                      name, row.line, std::to_string(code).c_str(),
                      code_entry.first->second);
      return kExitUsage;
    }
  }
  // The first zone without a code, in the order the files are written.
  std::map<std::string, long long> order;
  // AssignCodes is used here only for its ranks: |order| maps each zone of |seen| to its place of
  // first meeting.
  AssignCodes(seen, &order);
  const std::string* missing = nullptr;
  // |order| iterates alphabetically, so the missing zone with the smallest rank is tracked by
  // comparing ranks. Listed zones go into |codes| even when a missing zone later makes this return
  // kExitUsage. Zones of the file that are not in |seen| are ignored.
  for (const auto& zone : order) {
    const auto found = by_zone.find(zone.first);
    if (found != by_zone.end()) {
      (*codes)[zone.first] = found->second.first;
    } else if (missing == nullptr || zone.second < order[*missing]) {
      missing = &zone.first;
    }
  }
  if (missing != nullptr) {
    // The third member of FirstSeen is the line number, so the report points at the line where the
    // zone was first met.
    reporter.SetLineNumber(std::get<2>(seen.at(*missing)));
    reporter.ReportLine("zone \"%s\" has no code in %s", missing->c_str(),
                        name);
    return kExitUsage;
  }
  return 0;
}
