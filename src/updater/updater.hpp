#pragma once
// The self-updater: release manifest, signed installers, the pending-update slot in the
// temporary folder, and opening an installer. Stateless: every call runs its whole road again.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "norvix_build_settings.hpp"
#include "support/result.hpp"

namespace norvix {

// One installer offered by the release manifest. Only read, never written.
struct RemoteAsset {
  std::string name;
  std::string platform;
  uint64_t size = 0;
  std::string sha256;
  std::string url;
  std::string signature;
  bool operator==(const RemoteAsset&) const = default;
};
NORVIX_RECORD(RemoteAsset, name, platform, size, sha256, url, signature)

// The release manifest `latest.json`.
struct LatestJson {
  uint32_t schema = 0;
  std::string app;
  std::string version;
  std::optional<std::string> tag_name;
  std::optional<std::string> published_at;
  std::optional<std::string> notes;
  std::optional<std::string> page_url;
  std::vector<RemoteAsset> assets;  // an empty list when the key is missing
};
inline constexpr std::string_view norvix_record_name(const LatestJson*) {
  return "LatestJson";
}
inline constexpr auto norvix_record_fields(const LatestJson*) {
  return std::make_tuple(json::field("schema", &LatestJson::schema), json::field("app", &LatestJson::app),
                         json::field("version", &LatestJson::version), json::field("tag_name", &LatestJson::tag_name),
                         json::field("published_at", &LatestJson::published_at),
                         json::field("notes", &LatestJson::notes), json::field("page_url", &LatestJson::page_url),
                         json::field_with_default("assets", &LatestJson::assets));
}

// An installer whose address and signature passed, with the manifest's app and version.
// Its compact JSON form is the pending metadata file.
struct VerifiedAsset {
  std::string app;
  std::string version;
  std::string name;
  std::string platform;
  uint64_t size = 0;
  std::string sha256;
  std::string url;
  std::string signature;
  bool operator==(const VerifiedAsset&) const = default;
};
NORVIX_RECORD(VerifiedAsset, app, version, name, platform, size, sha256, url, signature)

// The reply of `check_for_updates`.
struct UpdateInfo {
  std::string current_version;
  std::string latest_version;
  bool has_update = false;
  std::string release_notes;
  std::optional<std::string> download_url;
  std::optional<std::string> asset_name;
  std::optional<std::string> published_at;
  std::string page_url;
  bool auto_update_enabled = false;
  bool operator==(const UpdateInfo&) const = default;

  // The command's reply: one compact JSON object.
  std::string body() const;
};
NORVIX_RECORD(UpdateInfo, current_version, latest_version, has_update, release_notes, download_url, asset_name,
              published_at, page_url, auto_update_enabled)

// The result of one manifest evaluation; lives only for the call that made it.
struct Evaluation {
  std::string latest_version;
  std::optional<std::string> notes;
  std::optional<std::string> published_at;
  std::optional<VerifiedAsset> verified_asset;
  bool has_update = false;
  bool auto_update_enabled = false;
};

// A decoded Ed25519 verifying key: 32 bytes that decode to a curve point (small order allowed).
struct VerifyingKey {
  std::array<unsigned char, 32> bytes{};
};

// Installer kind from an asset's name: "msi", "dmg", otherwise "exe".
std::string installer_extension(std::string_view name);

struct UpdaterService {
  static constexpr std::string_view CURRENT_VERSION = NORVIX_VERSION;
  static constexpr std::string_view APP_ID = "norvix-dock";
  // First line of every signed text; releases are signed with the same value.
  static constexpr std::string_view SIGNING_CONTEXT = "norvix-update-v1";
  static constexpr std::string_view USER_AGENT = "Norvix-Dock-Updater";
  static constexpr std::string_view DEFAULT_RELEASE_NOTES = "Melhorias de estabilidade e desempenho.";

  // Version rules.
  static bool is_strict_semver(std::string_view version);
  static bool is_newer_version(std::string_view current, std::string_view candidate);

  // Release assets and signatures.
  static std::optional<VerifyingKey> embedded_public_key();
  static Status verify_signature(const VerifyingKey& key, std::string_view app, std::string_view version,
                                 std::string_view name, std::string_view sha256, uint64_t size,
                                 std::string_view signature);
  static Result<std::string> validate_download_url(std::string_view url);

  // Manifest and evaluation.
  static Result<LatestJson> read_manifest(std::string_view text);
  static const RemoteAsset* select_asset(const std::vector<RemoteAsset>& assets);
  static Result<Evaluation> fetch_evaluation();
  static Result<UpdateInfo> check_for_update();
  static Result<VerifiedAsset> resolve_verified_asset(std::string_view requested_url);

  // Downloads and the pending slot.
  static Result<std::string> download_update_silent(const std::string& url);
  static Result<std::string> download_and_launch_installer(const std::string& url);
  static Status download_verified(const VerifiedAsset& asset, const std::filesystem::path& target,
                                  uint32_t time_limit_secs);
  static Status verify_downloaded_file(const std::filesystem::path& path, const VerifiedAsset& asset);
  static Result<std::string> sha256_file(const std::filesystem::path& path);
  static Status launch_installer(const std::filesystem::path& path, std::string_view kind);
  static void clear_pending();
  static std::filesystem::path pending_installer_path(std::string_view kind);
  static std::filesystem::path pending_metadata_path();

  // Applying at quit (or on request): true only when a checked installer was opened.
  static bool apply_pending_update();
};

}  // namespace norvix
