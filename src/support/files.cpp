#include "support/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "support/memory.hpp"
#include "support/text.hpp"

namespace norvix::files {

namespace fs = std::filesystem;

namespace {

// Fresh names are drawn again this often when one is taken before giving up.
constexpr int kNameAttempts = 16;
// Links followed before a chain counts as a loop.
constexpr int kMaxLinkHops = 40;

std::string temporary_prefix(const fs::path& file) {
  return "." + file.filename().string() + ".tmp-";
}

// 64 random bits in hex: a killed save's leftover, or another process's file, never takes our name
// for more than a draw.
std::string random_suffix() {
  unsigned char bytes[8];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static thread_local std::mt19937_64 fallback{std::random_device{}()};
    const auto v = fallback();
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

int lock_exclusive(int fd, int flags) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | flags);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

long long now_millis() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return ms < 0 ? 0 : static_cast<long long>(ms);
}

fs::path final_target(const fs::path& path) {
  fs::path current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size());
    if (n < 0 || static_cast<size_t>(n) >= buf.size()) break;
    buf.resize(static_cast<size_t>(n));
    const fs::path next(buf);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current;
}

Status write_atomic(const fs::path& path, std::string_view content, unsigned mode, Links links) {
  return write_atomic(path, content, mode, links, random_suffix);
}

Status write_atomic(const fs::path& path, std::string_view content, unsigned mode, Links links,
                    const std::function<std::string()>& temporary_suffix) {
  fs::path target = path;
  if (links == Links::Follow) {
    // Through the links to a regular file, or to none yet; a link to anything else is replaced.
    target = final_target(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) target = path;
  }
  // A rename would pass over a file the user made read-only; refuse as writing in place would.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return err(text::os_error(errno));
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path tmp;
  int fd = -1;
  for (int attempt = 1;; ++attempt) {
    tmp = dir / (temporary_prefix(target) + temporary_suffix());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST && attempt < kNameAttempts) continue;
      return err(text::os_error(errno));
    }
    // The lock marks the file as being written: a load's clean-up leaves it alone. Where the file
    // system has no locks the clean-up cannot take one either, and removes nothing.
    (void)lock_exclusive(fd, 0);
    // A clean-up may have removed the name between our open and our lock: draw another.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      if (attempt < kNameAttempts) continue;
      return err(text::os_error(ENOENT));
    }
    break;
  }
  auto fail = [&](int e) -> Status {
    ::unlink(tmp.c_str());
    ::close(fd);
    return err(text::os_error(e));
  };
  if (const int e = write_all(fd, content); e != 0) return fail(e);
  if (::fsync(fd) != 0) return fail(errno);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(errno);
  // Closing after the rename keeps the lock until the temporary name is gone.
  if (::close(fd) != 0 && errno != EINTR) return err(text::os_error(errno));
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

void remove_stale_temporaries(const fs::path& path) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string prefix = temporary_prefix(path);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // Only a regular file nobody is writing, and still the one behind the name.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && lock_exclusive(fd, LOCK_NB) == 0 &&
        ::fstatat(dfd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlinkat(dfd, e->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(d);
}

namespace {

// Reads fd to its end, at most `limit` bytes; `too_long` is set when more were there.
Result<std::string> read_fd(int fd, std::uintmax_t limit, bool& too_long, std::uintmax_t size_hint = 0) {
  std::string out;
  // The whole size at once when it is known: a library of screenshots is a hundred megabytes.
  if (size_hint > 0 && size_hint <= limit) memory::reserve(out, static_cast<size_t>(size_hint));
  char buf[65536];
  too_long = false;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return err(text::os_error(errno));
    }
    if (n == 0) return out;
    if (out.size() + static_cast<size_t>(n) > limit) {
      too_long = true;
      return out;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

// "maior que o limite de <max_bytes> bytes": why a file over the limit is not read.
std::string over_limit_text(std::uintmax_t max_bytes) {
  return "maior que o limite de " + std::to_string(max_bytes) + " bytes";
}

}  // namespace

Result<std::string> read_all(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return err(text::os_error(errno));
  bool too_long = false;
  auto out = read_fd(fd, std::string().max_size(), too_long);
  ::close(fd);
  return out;
}

std::uintmax_t max_data_file_bytes() {
  const char* lowered = std::getenv("NORVIX_MAX_DATA_FILE_BYTES");
  if (lowered == nullptr || *lowered == '\0') return kMaxDataFileBytes;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(lowered, &end, 10);
  if (errno != 0 || *end != '\0') return kMaxDataFileBytes;
  return std::min<std::uintmax_t>(value, kMaxDataFileBytes);
}

bool is_over_limit(const fs::path& path, std::uintmax_t max_bytes) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > max_bytes;
}

Result<std::string> read_data_file(const fs::path& path, std::uintmax_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return err(text::os_error(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return err(text::os_error(e));
  }
  const std::string too_big = over_limit_text(max_bytes);
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return err("não é um arquivo comum");
  }
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return err(too_big);
  }
  bool too_long = false;
  auto out = read_fd(fd, max_bytes, too_long, static_cast<std::uintmax_t>(st.st_size));
  ::close(fd);
  if (out && too_long) return err(too_big);
  return out;
}

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

// Renames without ever replacing an existing file; answers 0 or the errno.
int rename_noreplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link claims the name atomically as well.
  if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 ? 0 : errno;
  if (errno == EEXIST) return EEXIST;
  // Nor hard links (vfat, some FUSE): a plain rename, under a name just seen free.
  std::error_code ec;
  if (fs::exists(to, ec)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Result<fs::path> move_aside(const fs::path& path) {
  // Several files can be set aside within one millisecond: a taken name gets a counter.
  const std::string base = path.string() + ".invalid-" + std::to_string(now_millis());
  for (int n = 0;; ++n) {
    const fs::path target = n == 0 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    const int e = rename_noreplace(path, target);
    if (e == 0) return target;
    if (e != EEXIST) return err(text::os_error(e));
  }
}

namespace {

// The digits of `text` as a number; nullopt when it is empty, holds anything else, or overflows.
std::optional<unsigned long long> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  unsigned long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned long long>(c - '0');
  }
  return v;
}

}  // namespace

std::optional<fs::path> newest_set_aside(const fs::path& path) {
  const std::string prefix = path.filename().string() + ".invalid-";
  std::error_code ec;
  std::optional<fs::path> newest;
  std::pair<unsigned long long, unsigned long long> newest_key{};
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // "<ms>" or "<ms>-<n>", as move_aside names them; anything else is not ours.
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const size_t dash = rest.find('-');
    const auto millis = whole_number(rest.substr(0, dash));
    const auto counter = dash == std::string_view::npos ? std::optional(0ULL) : whole_number(rest.substr(dash + 1));
    if (!millis || !counter) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::pair key{*millis, *counter};
    if (!newest || key > newest_key) {
      newest = it->path();
      newest_key = key;
    }
  }
  return newest;
}

}  // namespace norvix::files
