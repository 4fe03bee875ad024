/*
 * Gives each end-to-end test its own uniquely named directory under the system's temporary
 * directory, writes a table into it, runs the program under test there through the shell, and
 * gathers what it left. ConvertTable chains the parts: ScratchDir creates the directory, Write
 * puts the table in, RunProgram builds a command whose every word is quoted by ShellQuote and
 * decodes the exit status, and List and Read collect the outputs before the destructor deletes the
 * directory. Standard output and standard error are captured in files beside the directory and
 * deleted once read. For a Windows target their CRLF line ends are turned into LF.
 */
#include "tests/scratch.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A marker text rather than an exception, so an absent output file shows up as a plain string
  // mismatch in the test.
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

namespace {

// Every "\r\n" of |text| as "\n".
std::string WithLineFeeds(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '\r' directly followed by '\n' is dropped; a lone '\r', or one at the very end,
    // stays: "a\r\nb\r" becomes "a\nb\r".
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      result += text[i];
  }
  return result;
}

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Inside single quotes only the quote itself is special, so each quote closes the quoting,
    // adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

ScratchDir::ScratchDir() {
  std::random_device random;
  // create_directory returns false when the name already exists, so a clash of random names simply
  // tries another; after 100 clashes the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() /
                         ("zone2las-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      // The canonical form resolves links in the temporary directory's path, so the path used for
      // cd and for the captured stream files is a single absolute path.
      path_ = fs::canonical(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory");
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps the destructor from throwing; a directory that cannot be removed
  // is left behind silently.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name,
                       const std::string& content) const {
  const fs::path target = path_ / name;
  // Creating the parent folders lets a name such as "sub/t.csv" be written in one call.
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ScratchDir::Read(const std::string& name) const {
  return ReadWhole(path_ / name);
}

bool ScratchDir::Exists(const std::string& name) const {
  return fs::exists(path_ / name);
}

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ProgramCommand() {
  // The environment's command is returned unquoted so it may hold several words, such as an
  // emulator and a binary; the build's binary is quoted as a single word.
  if (const char* command = std::getenv("ZONE2LAS_COMMAND")) return command;
  return ShellQuote(ZONE2LAS_BINARY);
}

bool ProgramIsWindows() {
#ifdef _WIN32
  return true;
#else
  const char* target = std::getenv("ZONE2LAS_TARGET");
  return target != nullptr && std::string(target) == "windows";
#endif
}

ProgramResult RunProgram(const ScratchDir& dir,
                         const std::vector<std::string>& args,
                         const std::string& limits) {
  // The captured streams live beside the directory, not in it, so that the
  // directory holds only what the program wrote.
  const std::string out_path = dir.path().string() + ".stdout";
  const std::string err_path = dir.path().string() + ".stderr";
  // Changing into the directory first makes relative names in |args| resolve there, and puts the
  // program's output files there.
  std::string command = "cd " + ShellQuote(dir.path().string()) + " && ";
  if (!limits.empty())
    command += "bash -c " + ShellQuote(limits + "; exec \"$@\"") + " bash ";
  command += ProgramCommand();
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  // Standard input comes from /dev/null so the program can never wait on a terminal.
  command +=
      " </dev/null >" + ShellQuote(out_path) + " 2>" + ShellQuote(err_path);
  const int raw = std::system(command.c_str());
  ProgramResult result;
#ifdef _WIN32
  result.status = raw;
#else
  // A normal exit gives its exit code; death by a signal gives 128 plus the signal number, as
  // shells report it: SIGKILL (9) gives 137.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
#endif
  result.out = ReadWhole(out_path);
  result.err = ReadWhole(err_path);
  if (ProgramIsWindows()) {
    result.out = WithLineFeeds(result.out);
    result.err = WithLineFeeds(result.err);
  }
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return result;
}

std::string WithoutCarriageReturns(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '\r') result += c;
  }
  return result;
}

std::string ReadTestData(const std::string& relative_path) {
  return ReadWhole(fs::path(ZONE2LAS_TEST_DATA) / relative_path);
}

Conversion ConvertTable(const std::string& name, const std::string& table,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& folders,
                        const std::string& limits) {
  ScratchDir dir;
  for (const std::string& folder : folders) fs::create_directory(dir / folder);
  dir.Write(name, table);
  Conversion run;
  run.result = RunProgram(dir, args, limits);
  for (const std::string& entry : dir.List()) {
    // The input table and a FIFO made through |limits| are inputs, not output.
    if (entry == name || entry == "pipe") continue;
    run.names.push_back(entry);
    // A folder's content is not read; its entry is recorded as "<folder>".
    run.files.push_back(fs::is_directory(dir / entry) ? "<folder>"
                                                      : dir.Read(entry));
  }
  return run;
}
