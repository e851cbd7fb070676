// Applying a pending update: every check again from the two pending files alone, then `open`.
#include <mutex>
#include <string>

#include "json/record.hpp"
#include "support/log.hpp"
#include "support/text.hpp"
#include "updater/pending.hpp"
#include "updater/updater.hpp"

namespace norvix {

namespace {

constexpr std::string_view kLogTarget = "app_lib::updater";

}  // namespace

bool UpdaterService::apply_pending_update() {
  // This runs on the UI thread: never wait behind a download. While one holds the slot, it has
  // already emptied it, so nothing is pending.
  std::unique_lock lock(updater_files::slot_mutex(), std::try_to_lock);
  if (!lock.owns_lock()) return false;

  const auto text = updater_files::read_regular_nofollow(pending_metadata_path());
  if (!text || !text::is_valid_utf8(*text)) {
    clear_pending();
    return false;
  }
  const auto asset = json::from_text<VerifiedAsset>(*text);
  if (!asset) {
    clear_pending();
    return false;
  }
  const auto key = embedded_public_key();
  if (!key) {
    clear_pending();
    return false;
  }
  const auto installer = pending_installer_path(installer_extension(asset->name));

  auto reason = [&]() -> std::optional<std::string> {
    if (asset->app != APP_ID) return "Atualização pendente pertence a outro app.";
    if (!is_newer_version(CURRENT_VERSION, asset->version)) {
      return "Atualização pendente não é mais nova que a versão instalada.";
    }
    if (auto url = validate_download_url(asset->url); !url) return url.error();
    if (auto s = verify_signature(*key, asset->app, asset->version, asset->name, asset->sha256, asset->size,
                                  asset->signature);
        !s) {
      return s.error();
    }
    if (auto s = verify_downloaded_file(installer, *asset); !s) return s.error();
    return std::nullopt;
  }();
  if (reason) {
    log::warn(kLogTarget, "Atualização pendente descartada: " + *reason);
    clear_pending();
    return false;
  }

  updater_files::remove_quietly(pending_metadata_path());
  if (auto s = launch_installer(installer, installer_extension(asset->name)); !s) {
    log::warn(kLogTarget, s.error());
    return false;
  }
  log::info(kLogTarget, "Aplicando atualização pendente " + asset->version + ": " + installer.string());
  return true;
}

}  // namespace norvix
