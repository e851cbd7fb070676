// placeholder
// Stand-in for the self-updater until its branch lands; only enough for the command surface to
// link and for its tests to run.
#include <filesystem>

#include "support/paths.hpp"
#include "updater/updater.hpp"

namespace norvix {

Result<UpdateInfo> UpdaterService::check_for_update() { return err("Atualizador indisponível"); }
Result<std::string> UpdaterService::download_update_silent(const std::string&) { return err("Atualizador indisponível"); }
Result<std::string> UpdaterService::download_and_launch_installer(const std::string&) {
  return err("Atualizador indisponível");
}

bool UpdaterService::apply_pending_update() {
  // Nothing here can verify a pending update: empty the slot, as a failed check would.
  std::error_code ec;
  for (const char* ext : {".exe", ".msi", ".dmg", ".json"}) {
    std::filesystem::remove(paths::temp_dir() / (std::string("norvix-dock-pending-update") + ext), ec);
  }
  return false;
}

}  // namespace norvix
