#include "support/log.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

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

void write(Level level, std::string_view target, std::string_view message) {
  if (level < Level::Info) return;
  const std::string line = format_line(std::time(nullptr), level, target, message) + "\n";
  std::lock_guard lock(g_mutex);
  std::FILE* console = g_console_stderr ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), console);
  std::fflush(console);

  const auto path = file_path();
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size + line.size() > kMaxFileBytes) std::filesystem::remove(path, ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace norvix::log
