/*
 * Formats records in UTC and writes them to the console and to a file under HOME. Both write
 * functions drop levels below Info, build the whole line first and then take the one mutex, which
 * also guards the console choice. Under it the size check, removal and append run as one step
 * among the threads of this process. The file is opened and closed for each record, and a failure
 * there loses the record without telling the caller.
 */
#include "support/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "support/files.hpp"
#include "support/paths.hpp"

namespace norvix::log {

namespace {
std::mutex g_mutex;
bool g_console_stderr = false;

const char* level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "INFO";
}
}  // namespace

void set_console_to_stderr(bool to_stderr) {
  std::lock_guard lock(g_mutex);
  g_console_stderr = to_stderr;
}

std::string format_line(std::time_t when, Level level, std::string_view target, std::string_view message) {
  // gmtime_r fills a local struct, so threads can format without the lock. Its years count from
  // 1900 and its months from 0: 124 and 0 print as 2024-01.
  std::tm tm{};
  gmtime_r(&when, &tm);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d][", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string line = stamp;
  line += target;
  line += "][";
  line += level_name(level);
  line += "] ";
  line += message;
  return line;
}

std::filesystem::path file_path() {
  const auto home = paths::home();
  if (!home) return {};
  return std::filesystem::path(*home) / "Library" / "Logs" / "com.norvix.dock" / "norvix-dock.log";
}

namespace {

// Owner only: a log folder or file of ours that an older build left readable by others is closed
// too. A link in the folder's place is the user's choice and stays as it is.
void restrict_folder(const std::filesystem::path& dir) {
  // lstat looks at the link itself rather than its target, so a link is not a directory here and
  // returns early.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 07777) != 0700) (void)::chmod(dir.c_str(), 0700);
}

void restrict_file(int fd) {
  struct stat st {};
  // Works on the open descriptor, so the file checked is the one changed. A device or another
  // user's file keeps its mode.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 07777) != 0600) (void)::fchmod(fd, 0600);
}

// The caller holds g_mutex.
void append_to_file(const std::string& line) {
  const auto path = file_path();
  if (path.empty()) return;
  const auto dir = path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  // Made apart from its parents so that it is 0700 from the start; create_directories would give
  // it the default mode.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
  restrict_folder(dir);
  const auto size = std::filesystem::file_size(path, ec);
  // The old records go as a whole: 39,950 bytes plus a line of 100 removes the file, 39,900 plus
  // 100 just fits. A missing file sets `ec` and skips this.
  if (!ec && size > 0 && size + line.size() > kMaxFileBytes) std::filesystem::remove(path, ec);
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return;
  // The mode given to open counts only when it creates the file, so an existing one is narrowed
  // here.
  restrict_file(fd);
  (void)files::write_all(fd, line);
  ::close(fd);
}

}  // namespace

void write(Level level, std::string_view target, std::string_view message) {
  if (level < Level::Info) return;
  const std::string line = format_line(std::time(nullptr), level, target, message) + "\n";
  std::lock_guard lock(g_mutex);
  std::FILE* console = g_console_stderr ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), console);
  std::fflush(console);
  append_to_file(line);
}

void write_file_only(Level level, std::string_view target, std::string_view message) {
  if (level < Level::Info) return;
  const std::string line = format_line(std::time(nullptr), level, target, message) + "\n";
  std::lock_guard lock(g_mutex);
  append_to_file(line);
}

}  // namespace norvix::log
