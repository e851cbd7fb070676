#include "support/paths.hpp"

#include <sys/stat.h>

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
    if (!fs::is_directory(dir, ec)) return err(text::os_error(ENOTDIR));
  }
  return dir;
}

fs::path temp_dir() {
  const char* t = std::getenv("TMPDIR");
  if (t != nullptr && *t != '\0') return fs::path(t);
  return fs::path("/tmp");
}

}  // namespace norvix::paths
