#pragma once
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace norvix::files {

// What a save does with a symbolic link at the path: replace the link by the file (files in
// shared folders, where a planted link must not redirect the write), or write through it to the
// link's target (the user's data files, which a dotfile manager may keep elsewhere).
enum class Links { Replace, Follow };

// Replaces the file in one step: a temporary file beside it (mode), flushed to disk, then renamed.
// A crash or a full disk leaves either the old file or the new one, never half of one.
// A file the user made read-only is refused, as a write in place would be.
Status write_atomic(const std::filesystem::path& path, std::string_view content, unsigned mode = 0600,
                    Links links = Links::Replace);

// The same with the source of the temporary names' random part given (tests force collisions).
Status write_atomic(const std::filesystem::path& path, std::string_view content, unsigned mode, Links links,
                    const std::function<std::string()>& temporary_suffix);

// A descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Writes all of `data` to `fd`, again after an interruption; answers 0 or the errno that stopped it.
int write_all(int fd, std::string_view data);

// The whole file, or the OS error text.
Result<std::string> read_all(const std::filesystem::path& path);

// The largest data file the stores read: a library with images holds tens of megabytes.
constexpr std::uintmax_t kMaxDataFileBytes = std::uintmax_t{256} << 20;

// The limit in force: kMaxDataFileBytes, or less when NORVIX_MAX_DATA_FILE_BYTES says so (tests
// lower it to reach the limit without writing hundreds of megabytes; it is never raised).
std::uintmax_t max_data_file_bytes();

// The whole content of a data file, or why it cannot be had: only a regular file of at most
// max_bytes is read, and it is opened without blocking, so a FIFO or a device in its place
// answers an error at once instead of hanging or filling the memory.
Result<std::string> read_data_file(const std::filesystem::path& path, std::uintmax_t max_bytes = max_data_file_bytes());

// True when `path` (links followed) is a regular file larger than max_bytes.
bool is_over_limit(const std::filesystem::path& path, std::uintmax_t max_bytes = max_data_file_bytes());

// The file a save through links writes: the last target of a chain of links (the path itself
// when it is no link).
std::filesystem::path final_target(const std::filesystem::path& path);

// Removes the temporary files ("." + name + ".tmp-*") that saves of this file left beside it when
// they were killed; a save still writing its temporary file holds a lock on it and is left alone.
void remove_stale_temporaries(const std::filesystem::path& path);

// Moves an unreadable file out of the way ("<name>.invalid-<ms>") so that defaults written
// later never destroy it; answers the new path.
Result<std::filesystem::path> move_aside(const std::filesystem::path& path);

// The newest file that move_aside made of `path` and that is still beside it (a regular file named
// "<name>.invalid-<ms>" or "<name>.invalid-<ms>-<n>"), or nullopt when there is none.
std::optional<std::filesystem::path> newest_set_aside(const std::filesystem::path& path);

// Milliseconds since the Unix epoch (0 before it).
long long now_millis();

}  // namespace norvix::files
