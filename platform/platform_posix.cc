// The platform layer on POSIX systems: the C library stands in for the
// Windows process heap, the ANSI text routines, _fullpath and _splitpath.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace platform {

namespace {

using internal::IsBlankName;
using internal::IsSeparator;

// A block over the tests' limit fails as if the heap had none.
bool OverLimit(std::size_t bytes) {
  // The errno set here lets ReportAllocationFailure describe a block refused by the tests' limit
  // just as it would describe a failed calloc.
  if (!internal::OverLimit(bytes)) return false;
  errno = ENOMEM;
  return true;
}

// The buffer starts at 256 bytes and doubles while getcwd reports ERANGE. After 1 MiB is tried,
// the next size is 2 MiB and is the last one tried. Any other errno fails at once.
bool CurrentDirectory(std::string* directory) {
  std::vector<char> buffer(256);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      directory->assign(buffer.data());
      return true;
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) return false;
    buffer.resize(buffer.size() * 2);
  }
}

// Adds the components of |path| to |parts|, folding "." and "..". A ".."
// at the root stays at the root.
void AddComponents(const std::string& path, std::vector<std::string>* parts) {
  std::size_t start = 0;
  // The bound `start <= path.size()` lets the last part be taken even when it is empty. Empty
  // parts from doubled or trailing separators are then dropped. For example, "a//b/../c" gives a,
  // then b, which ".." removes, then c, leaving [a, c].
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
    } else if (!part.empty() && part != ".") {
      parts->push_back(part);
    }
    start = end + 1;
  }
}

// The generator is seeded once per process from random_device mixed with the pid. Each call draws
// eight characters, so names from one process keep differing.
std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}() ^
                                   static_cast<unsigned long>(::getpid())};
  static const char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 8; ++i) {
    // sizeof counts the closing NUL, so subtracting 1 makes the modulus 62 and the NUL is never
    // picked.
    suffix += kAlphabet[generator() % (sizeof(kAlphabet) - 1)];
  }
  return suffix;
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  // A zero-byte request becomes one byte, so success always yields a distinct non-null block.
  if (bytes == 0) bytes = 1;
  if (OverLimit(bytes)) return nullptr;
  return std::calloc(bytes, 1);
}

// A null block is a fresh allocation. realloc leaves the gained tail uninitialised, so the memset
// zeroes it from old_bytes. The caller must pass the block's true old size. On failure nullptr
// comes back and the old block is left in place.
void* ReallocateZeroed(void* block, std::size_t old_bytes,
                       std::size_t new_bytes) {
  if (block == nullptr) return AllocateZeroed(new_bytes);
  if (new_bytes == 0) new_bytes = 1;
  if (OverLimit(new_bytes)) return nullptr;
  void* grown = std::realloc(block, new_bytes);
  if (grown != nullptr && new_bytes > old_bytes) {
    std::memset(static_cast<char*>(grown) + old_bytes, 0,
                new_bytes - old_bytes);
  }
  return grown;
}

void Release(void* block) { std::free(block); }

// Only whole pages inside the range are populated: start rounds up and the end rounds down. For
// example, with 4096-byte pages, start 0x1010 and 0x3000 bytes give first 0x2000 and end 0x4000,
// so 0x2000 bytes are populated.
void MapPagesNow(void* start, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0 || start == nullptr) return;
  const auto size = static_cast<std::uintptr_t>(page);
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (at + size - 1) / size * size;
  const std::uintptr_t end = (at + bytes) / size * size;
  // A system older than the call says EINVAL, and the pages come one fault
  // at a time as before.
  if (end > first)
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

void ReportAllocationFailure(const char* caption) {
  // An errno of 0 is replaced by ENOMEM so the message never reads as success.
  int code = errno != 0 ? errno : ENOMEM;
  internal::CountAllocationFailure();
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
               std::strerror(code));
}

int TextLength(const char* text) {
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

void TextCopy(char* destination, const char* source) {
  if (destination == nullptr) return;
  std::strcpy(destination, source != nullptr ? source : "");
}

// Null reads as empty. Only ASCII A–Z are folded, and bytes compare as unsigned. The result is
// always -1, 0 or 1; for example, "abc" against "ABD" gives -1 at c versus d.
int CompareNoCase(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a);
    unsigned char cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == '\0') return 0;
  }
}

// A relative name is folded onto the current directory's parts, so ".." can climb above it. For
// example, cwd "/home/u" with "../x/" gives [home, x], then "/home/x/".
bool FullPath(char* out, const char* name, int size) {
  if (out == nullptr || size <= 0 || IsBlankName(name)) return false;
  std::vector<std::string> parts;
  if (!IsSeparator(name[0])) {
    std::string directory;
    if (!CurrentDirectory(&directory)) return false;
    AddComponents(directory, &parts);
  }
  std::string relative(name);
  AddComponents(relative, &parts);

  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  // A name that ends in a separator names a directory and keeps the
  // separator, so that splitting it gives an empty title.
  if (full.empty() || IsSeparator(relative.back())) full += "/";
  // The size must also hold the closing NUL. |out| is written only after this check, so it is
  // unchanged on every failure.
  if (full.size() + 1 > static_cast<std::size_t>(size)) return false;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return true;
}

void SplitPath(const char* path, char* drive, char* directory, char* title,
               char* extension) {
  internal::SplitPathByRules(path != nullptr ? path : "", drive, directory,
                             title, extension);
}

bool SeekFile(std::FILE* stream, std::int64_t offset, int origin) {
  // off_t is 64 bits wherever the build asks for large files; a wider offset
  // than off_t holds fails rather than wrapping.
  if (static_cast<std::int64_t>(static_cast<off_t>(offset)) != offset) {
    errno = EOVERFLOW;
    return false;
  }
  return ::fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t TellFile(std::FILE* stream) {
  const off_t offset = ::ftello(stream);
  return offset < 0 ? -1 : static_cast<std::int64_t>(offset);
}

// This writes to the descriptor under the stream, not through its buffer. It loops over short
// writes and EINTR, and returns 0 or an errno value.
int WriteToDescriptor(std::FILE* stream, const char* bytes, std::size_t size) {
  const int descriptor = ::fileno(stream);
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file takes at least one byte or says why not.
    if (written == 0) return EIO;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

// A single read may return fewer than |size| bytes, and returns 0 at the end of the file. EINTR
// retries unless an interrupt is pending, in which case the result is -1.
std::int64_t ReadFromDescriptor(std::FILE* stream, char* bytes,
                                std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(::fileno(stream), bytes, size);
    if (got >= 0) return static_cast<std::int64_t>(got);
    if (errno != EINTR || PendingInterrupt() != 0) return -1;
  }
}

bool SeekDescriptor(std::FILE* stream, std::int64_t offset, int origin) {
  if (static_cast<std::int64_t>(static_cast<off_t>(offset)) != offset) {
    errno = EOVERFLOW;
    return false;
  }
  // This moves the descriptor's offset, not the stream's buffered position.
  return ::lseek(::fileno(stream), static_cast<off_t>(offset), origin) >= 0;
}

std::int64_t DescriptorOffset(std::FILE* stream) {
  const off_t offset = ::lseek(::fileno(stream), 0, SEEK_CUR);
  return offset < 0 ? -1 : static_cast<std::int64_t>(offset);
}

// O_EXCL makes each candidate a new file, and O_NOFOLLOW refuses a link in the final component. A
// "/" is added only when |directory| lacks one, and an empty directory names files relative to the
// working directory.
std::FILE* CreateUniqueFile(const std::string& directory,
                            const std::string& prefix, std::string* path,
                            std::string* err) {
  std::string stem = directory;
  if (!stem.empty() && !IsSeparator(stem.back())) stem += "/";
  stem += prefix;
  // A clash with an existing name only costs another try; any other failure
  // (a missing or read-only directory) ends the search.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + RandomSuffix();
    int fd = ::open(candidate.c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    std::FILE* stream = ::fdopen(fd, "wb+");
    if (stream == nullptr) {
      // The errno from fdopen is saved before close and unlink can change it, so the message at
      // the end names the real cause.
      int code = errno;
      ::close(fd);
      ::unlink(candidate.c_str());
      errno = code;
      break;
    }
    if (path != nullptr) *path = candidate;
    return stream;
  }
  // After 100 clashes, errno is still EEXIST, so that is the reason reported.
  if (err != nullptr) *err = std::strerror(errno);
  return nullptr;
}

// The directory is TMPDIR when it is set and non-empty, else /tmp. The stream is closed, but the
// empty file stays under the name stored in |path|.
bool CreateTemporaryFile(std::string* path, std::string* err) {
  const char* directory = std::getenv("TMPDIR");
  if (directory == nullptr || directory[0] == '\0') directory = "/tmp";
  std::FILE* stream = CreateUniqueFile(directory, "zone2las-", path, err);
  if (stream == nullptr) return false;
  std::fclose(stream);
  return true;
}

}  // namespace platform
