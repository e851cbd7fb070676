/*
 * Works out the program's folders from HOME and TMPDIR and makes one process the holder of the
 * data folder. hold_data_dir creates the folder through ensure_data_dir before it locks a file
 * inside, so callers need no step before it. The environment is read again on each call.
 */
#include "support/paths.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/text.hpp"

namespace norvix::paths {

namespace fs = std::filesystem;

std::optional<std::string> home() {
  const char* h = std::getenv("HOME");
  if (h == nullptr || !text::is_valid_utf8(h)) return std::nullopt;
  return std::string(h);
}

fs::path data_dir() {
  const auto h = home();
  const fs::path base = h ? fs::path(*h) / "Library" / "Application Support" : fs::path(".");
  return base / "norvix-dock";
}

Result<fs::path> ensure_data_dir() {
  const fs::path dir = data_dir();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    if (dir.has_parent_path() && !dir.parent_path().empty()) {
      fs::create_directories(dir.parent_path(), ec);
      if (ec) return err(text::os_error(ec.value()));
    }
    // The folder holds the user's clips and settings: owner only.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return err(text::os_error(errno));
    // EEXIST can mean that another process just made the folder, which is fine, or that something
    // else has its name; this second look tells them apart.
    if (!fs::is_directory(dir, ec)) return err(text::os_error(ENOTDIR));
  }
  return dir;
}

Result<bool> hold_data_dir() {
  auto dir = ensure_data_dir();
  if (!dir) return err(dir.error());
  const fs::path path = *dir / "norvix-dock.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return err(text::os_error(errno));
  // LOCK_NB answers at once instead of waiting for the holder. The lock belongs to this one open
  // of the file, so a second call in the same process would get false.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return false;
    return err(text::os_error(error));
  }
  return true;  // the descriptor stays open, and the lock with it, until the process ends
}

fs::path temp_dir() {
  const char* t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (t != nullptr && *t != '\0') return fs::path(t);
  return fs::path("/tmp");
}

}  // namespace norvix::paths
