#pragma once
// The one logging facility: level Info, each record to standard output and to
// ~/Library/Logs/com.norvix.dock/norvix-dock.log, restarted rather than grown past 40,000 bytes.
// The log is the user's alone: folder 0700, file 0600, also for a log an older build left open.
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace norvix::log {

enum class Level { Trace, Debug, Info, Warn, Error };

constexpr size_t kMaxFileBytes = 40000;

void write(Level level, std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) {
  write(Level::Info, target, message);
}
inline void warn(std::string_view target, std::string_view message) {
  write(Level::Warn, target, message);
}
inline void error(std::string_view target, std::string_view message) {
  write(Level::Error, target, message);
}

// The record to the log file only, for a caller that tells the user on its own.
void write_file_only(Level level, std::string_view target, std::string_view message);

// Test tools keep standard output for their own protocol.
void set_console_to_stderr(bool to_stderr);

// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message", in UTC, without the line feed.
std::string format_line(std::time_t when, Level level, std::string_view target, std::string_view message);

// The log file's path for the current HOME, or empty when HOME is not set.
std::filesystem::path file_path();

}  // namespace norvix::log
